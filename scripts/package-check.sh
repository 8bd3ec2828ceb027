#!/usr/bin/env bash
# Checks the install and the Debian package as the README makes them:
#
# - builds by the README's commands for /usr/local (in build/), installs into
#   a scratch directory (DESTDIR) and checks that every file is laid out and
#   that the installed man page and guide name /usr/local's paths, and
#   nothing that only the source tree has; then follows the installed
#   guide's first minute from there: its commands, with its script in place
#   of the keys; then removes the install by the README's uninstall line;
# - lints the man page and the desktop entry;
# - checks that cpack refuses a Debian package of that /usr/local build;
# - runs the README's package commands verbatim (in build-deb/), checks the
#   package with lintian (no warning), unpacks it into a scratch directory
#   and runs the unpacked binary headless on a short script.
#
# Needs what `scripts/install-deps.sh --check run package` checks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --check run package
cd "$root"

work=$(mktemp -d "${TMPDIR:-/tmp}/sprite16-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "package-check: $*" >&2; failed=1; }

# The lines of the README's fenced block after the line that holds MARKER.
readme_block() {
  awk -v marker="$1" 'index($0, marker) { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' README.md
}

echo "== the README's install, into a scratch directory"
mapfile -t install_lines < <(readme_block "Into \`/usr/local\`:")
[ "${install_lines[2]:-}" = "sudo cmake --install build" ] || fail "the README's install lines are not the ones checked here"
# The build and the install of the README, the install under DESTDIR.
eval "${install_lines[0]} --log-level=WARNING"
eval "${install_lines[1]}" >/dev/null
DESTDIR="$work/install" cmake --install build >/dev/null
prefix="$work/install/usr/local"
doc="$prefix/share/doc/sprite16"
for f in bin/sprite16 share/man/man1/sprite16.1.gz share/applications/sprite16.desktop \
  share/icons/hicolor/16x16/apps/sprite16.png share/icons/hicolor/32x32/apps/sprite16.png \
  share/icons/hicolor/48x48/apps/sprite16.png share/icons/hicolor/256x256/apps/sprite16.png \
  share/doc/sprite16/guide.md share/doc/sprite16/copyright share/doc/sprite16/changelog.gz \
  share/doc/sprite16/examples.dat share/doc/sprite16/icon.dat; do
  [ -f "$prefix/$f" ] || fail "cmake --install laid out no $f"
done
for shot in docs/shots/*.png; do
  [ -f "$doc/shots/$(basename "$shot")" ] || fail "the guide's picture $(basename "$shot") is not installed"
done
(cd "$prefix" && find . -type f | sort | sed 's|^\./|  |')

echo "== the installed docs name the installed paths"
man_page=$(gzip -dc "$prefix/share/man/man1/sprite16.1.gz")
for text in "$man_page" "$(cat "$doc/guide.md")" "$("$prefix/bin/sprite16" --help)"; do
  grep -q "/usr/local/share/doc/sprite16" <<<"$text" || fail "an installed document names no /usr/local/share/doc/sprite16"
  ! grep -q "/usr/share/doc" <<<"$text" || fail "an installed document names /usr/share/doc, not the prefix's"
done
# What the source tree has and the install has not.
! grep -nE "scripts/|data/|build/|docs/|\.script\b|source only" "$doc/guide.md" ||
  fail "the installed guide names what only the source tree has (the lines above)"

echo "== the installed guide's first minute"
# Its commands, the paths under DESTDIR, and its script for the keys.
# The first fenced block labelled LABEL (empty: none) in the section HEADING of FILE.
block_in_section() {
  awk -v heading="$2" -v label="$3" '
    /^## / { on = ($0 == heading) }
    /^```/ { if (inside) { if (taking) exit; inside = 0 } else { inside = 1; taking = on && substr($0, 4) == label }; next }
    taking { print }' "$1"
}
guide_commands=$(block_in_section "$doc/guide.md" "## The first minute" sh)
guide_script=$(block_in_section "$doc/guide.md" "## The first minute" "")
[ "$(tail -n 1 <<<"$guide_commands")" = "sprite16" ] || fail "the first minute does not end by starting sprite16"
printf '%s\n' "$guide_script" >"$work/first-minute.txt"
mkdir "$work/home"
status=0
(export HOME="$work/home" PATH="$prefix/bin:$PATH"
  eval "$(sed -e "s|/usr/local/|$work/install/usr/local/|g" \
    -e "\$s|^sprite16\$|sprite16 --headless --script $work/first-minute.txt|" <<<"$guide_commands")" >/dev/null) ||
  status=$?
[ "$status" -eq 1 ] || fail "the first minute ended with $status, not with the confirmed exit's 1"
cmp -s "$work/home/sprites/examples.dat" "$doc/examples.dat" || fail "the first minute took no example bank"
[ "$(stat -c %s "$work/home/sprites/mine.dat" 2>/dev/null)" = "$(stat -c %s "$doc/examples.dat")" ] ||
  fail "the first minute saved no mine.dat of the example bank's size"

echo "== the man page and the desktop entry"
mandoc -Tlint -W warning docs/sprite16.1 || fail "mandoc -Tlint finds fault with the man page"
desktop-file-validate "$prefix/share/applications/sprite16.desktop" || fail "the desktop entry is not valid"

echo "== the README's uninstall"
mapfile -t uninstall_lines < <(readme_block "<!-- the uninstall:")
if [ "${uninstall_lines[0]:-}" != "sudo xargs -d '\n' rm -f -- < build/install_manifest.txt" ]; then
  fail "the README's uninstall line is not the one checked here"
else
  # The manifest names the installed paths without DESTDIR: the line runs
  # on a copy of it that names those under DESTDIR, never on /usr/local.
  sed "s|^|$work/install|" build/install_manifest.txt >"$work/install_manifest.txt"
  xargs -d '\n' rm -f -- < "$work/install_manifest.txt"
  left=$(find "$work/install" -type f)
  [ -z "$left" ] || fail "the README's uninstall left files: $left"
fi

echo "== no Debian package of the /usr/local build"
rm -f build/sprite16_*.deb
status=0
refusal=$(cd build && cpack -G DEB 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "cpack -G DEB of a build for /usr/local did not refuse"
! ls build/sprite16_*.deb >/dev/null 2>&1 || fail "cpack -G DEB of a build for /usr/local made a package"
grep -q "^cpack: .*As a Debian package" <<<"$refusal" || fail "cpack's refusal names no recipe: $refusal"
grep "^cpack: " <<<"$refusal" | sed 's/^/  /'

echo "== the README's Debian package"
mapfile -t package_lines < <(readme_block "<!-- the package:")
[ ${#package_lines[@]} -gt 0 ] || fail "the README has no package commands"
rm -f build-deb/sprite16_*.deb
for line in "${package_lines[@]}"; do
  echo "  \$ $line"
  eval "$line" >/dev/null
done
deb=$(ls build-deb/sprite16_*.deb)
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Section\):/  &/p'
# lintian refuses to run as root unless told it may.
lintian_flags=(--fail-on warning)
[ "$(id -u)" -eq 0 ] && lintian_flags+=(--allow-root)
lintian "${lintian_flags[@]}" "$deb" || fail "lintian finds warnings or errors in the package"

echo "== the unpacked binary, headless"
dpkg-deb -x "$deb" "$work/unpacked"
mkdir "$work/run"
cp "$work/unpacked/usr/share/doc/sprite16/examples.dat" "$work/run/"
status=0
(cd "$work/run" && printf 'key a\nkey alt+l\nkey enter\nkey y\nkey kpplus\nshot look.png\nkey esc\nkey y\n' |
  "$work/unpacked/usr/bin/sprite16" --headless --script -) || status=$?
[ "$status" -eq 1 ] || fail "the unpacked binary ended with $status, not with the confirmed exit's 1"
[ -s "$work/run/look.png" ] || fail "the unpacked binary took no shot"

[ "$failed" -eq 0 ] && echo "package-check: all good ($(basename "$deb"))"
exit "$failed"
