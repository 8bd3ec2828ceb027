#!/usr/bin/env bash
# Builds the release, installs it into a scratch prefix and checks that every
# file is laid out, lints the man page and the desktop entry, makes the
# Debian package, checks it with lintian, unpacks it into a scratch
# directory and runs the unpacked binary headless on a short script.
# Needs what `scripts/install-deps.sh --check run package` checks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-package"
"$root/scripts/install-deps.sh" --check run package
# The package uses the system's libpng and zlib, as Debian requires.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPRITE16_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DSPRITE16_EMBED_PNG=OFF --log-level=WARNING
cmake --build "$build" -j"$(nproc)"

work=$(mktemp -d "${TMPDIR:-/tmp}/sprite16-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "package-check: $*" >&2; failed=1; }

echo "== the installed tree"
DESTDIR="$work/install" cmake --install "$build" >/dev/null
prefix="$work/install/usr"
for f in bin/sprite16 share/man/man1/sprite16.1.gz share/applications/sprite16.desktop \
  share/icons/hicolor/16x16/apps/sprite16.png share/icons/hicolor/32x32/apps/sprite16.png \
  share/icons/hicolor/48x48/apps/sprite16.png share/icons/hicolor/256x256/apps/sprite16.png \
  share/doc/sprite16/guide.md share/doc/sprite16/characters.png share/doc/sprite16/copyright \
  share/doc/sprite16/changelog.gz \
  share/doc/sprite16/examples.dat share/doc/sprite16/icon.dat; do
  [ -f "$prefix/$f" ] || fail "cmake --install laid out no $f"
done
for shot in "$root"/docs/shots/*.png; do
  [ -e "$shot" ] || continue
  [ -f "$prefix/share/doc/sprite16/shots/$(basename "$shot")" ] || fail "the guide's picture $(basename "$shot") is not installed"
done
(cd "$prefix" && find . -type f | sort | sed 's|^\./|  |')

echo "== the man page and the desktop entry"
mandoc -Tlint -W warning "$root/docs/sprite16.1" || fail "mandoc -Tlint finds fault with the man page"
desktop-file-validate "$prefix/share/applications/sprite16.desktop" || fail "the desktop entry is not valid"

echo "== the Debian package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/sprite16_*.deb)
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Section\):/  &/p'
# lintian refuses to run as root unless told it may.
lintian_flags=()
[ "$(id -u)" -eq 0 ] && lintian_flags+=(--allow-root)
lintian "${lintian_flags[@]}" --fail-on error "$deb" || fail "lintian finds errors in the package"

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
