#!/usr/bin/env bash
# Sets up what sprite16 needs, in tiers:
#
#   scripts/install-deps.sh run    building and running the editor
#   scripts/install-deps.sh web    that, and building its web page (scripts/web.sh)
#   scripts/install-deps.sh test   those, and the tests, benchmarks, fuzzers and package checks;
#                                  also the page test's npm packages (npm ci in tests/web/)
#   scripts/install-deps.sh --check GROUP...   only name what is missing of those groups
#
# As root it runs apt-get for the Debian packages that are missing, a line
# a step. As another user it names them with the line to run (with sudo
# where the user may use it, else one for root), and fails only when the
# build itself cannot go on: without the rest the tests that need them are
# skipped, each saying why; so are the tests whose npm packages npm cannot
# fetch. Where there is no dpkg-query (not Debian) it
# checks no package: the build then says which library CMake cannot find.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# The groups, each one list. A tier needs some groups (without them its
# build fails) and wants others (without them some tests are skipped).
run_group=(build-essential cmake pkg-config libsdl2-dev libpng-dev zlib1g-dev libcli11-dev)
web_group=(emscripten)
test_group=(googletest libgtest-dev libbenchmark-dev)
window_group=(xvfb xdotool x11-apps x11-utils x11-xkb-utils imagemagick libx11-dev libxtst-dev strace)
fuzz_group=(clang libclang-rt-dev)
package_group=(lintian mandoc desktop-file-utils)
# Other programs, for the import's tests (pictures they made) and the
# export's (they read what it writes; Tiled's tmxrasterizer draws a tileset).
pictures_group=(imagemagick python3-pil tiled)
page_group=(emscripten chromium)
# The one-file page is also opened in Firefox.
firefox_group=(firefox-esr)
# Node.js and npm may come from elsewhere than Debian (Emscripten runs on a
# Node.js, the page's tests install their packages with npm): asked for
# only when there is none.
command -v node >/dev/null || { web_group+=(nodejs); page_group+=(nodejs); }
command -v npm >/dev/null || page_group+=(npm)
# A fresh Debian in a chroot, for bench/fresh_debian.sh.
fresh_group=(debootstrap)
groups=(run web test window fuzz package pictures page firefox fresh)

usage() {
  echo "usage: scripts/install-deps.sh run | web | test" >&2
  echo "       scripts/install-deps.sh --check GROUP...   (groups: ${groups[*]})" >&2
  exit 2
}

# Prints the packages of the named groups that are not installed.
missing_of() {
  command -v dpkg-query >/dev/null 2>&1 || return 0
  local group p
  for group in "$@"; do
    declare -n list="${group}_group"
    for p in "${list[@]}"; do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
    unset -n list
  done | sort -u
}

# Whether this user may run apt-get through sudo: sudo lets them in now
# (sudo -n -l), or they are in a group that Debian's sudoers (sudo) or
# another system's (admin, wheel) lets in, when sudo would ask a password.
may_sudo() {
  command -v sudo >/dev/null || return 1
  sudo -n -l >/dev/null 2>&1 && return 0
  id -nG 2>/dev/null | tr ' ' '\n' | grep -qxE 'sudo|admin|wheel'
}

# Prints the line that installs the packages named: as root apt-get itself,
# with sudo for a user who may use it, and otherwise su -c, whose line in
# quotes is also the one to hand an administrator.
install_line() {
  local line="apt-get install --no-install-recommends $*"
  if [ "$(id -u)" -eq 0 ]; then echo "  $line"
  elif may_sudo; then echo "  sudo $line"
  else
    echo "  su -c '$line'"
    echo "  (su asks for root's password; without it, ask an administrator to run the line in quotes)"
  fi
}

# Installs the packages named, as root, saying what it does: one line a
# step, and on a terminal apt's progress on one line that keeps changing.
# apt's own output goes to a log, shown only when it fails.
apt_install() {
  export DEBIAN_FRONTEND=noninteractive
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/sprite16-apt-XXXXXX.log")
  echo "install-deps: updating apt's package lists"
  if ! apt-get update >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "install-deps: apt-get update failed (its output: $log)" >&2
    return 1
  fi
  # What apt would do: the packages it would install, with their
  # dependencies, and the bytes it would fetch.
  local plan count bytes
  if ! plan=$(apt-get install -s --no-install-recommends "$@" 2>&1); then
    tail -n 20 <<<"$plan" >&2
    echo "install-deps: apt-get cannot install them (the lines above say why)" >&2
    return 1
  fi
  count=$(grep -c '^Inst ' <<<"$plan" || true)
  bytes=$(apt-get install -qq --print-uris --no-install-recommends "$@" 2>/dev/null |
    awk '{ sum += $3 } END { printf "%d", sum }') || bytes=0
  local size="about $(((bytes + 500000) / 1000000)) MB" time="a minute or so"
  [ "$bytes" -ge 500000 ] || size="less than 1 MB"
  [ "$bytes" -lt 100000000 ] || time="a few minutes"
  local packages="$count packages"
  [ "$count" != 1 ] || packages="1 package"
  echo "install-deps: installing $packages (those named and what they need), $size to fetch: $time"
  local status=0
  # Its status lines (fd 3) to the progress line, all else to the log.
  apt-get install -y -qq --no-install-recommends -o APT::Status-Fd=3 "$@" 3>&1 >"$log" 2>&1 | apt_progress ||
    status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 20 "$log" >&2
    echo "install-deps: apt-get install failed (its output: $log)" >&2
    return 1
  fi
  rm -f "$log"
  echo "install-deps: installed"
}

# apt's status lines (APT::Status-Fd: "dlstatus:N:PERCENT:what" while it
# fetches, "pmstatus:PACKAGE:PERCENT:what" while it installs) as one line
# on the terminal.
apt_progress() {
  [ -t 1 ] || { cat >/dev/null; return 0; }
  local kind item percent what doing
  while IFS=: read -r kind item percent what; do
    case "$kind" in
      dlstatus) doing=fetching ;;
      pmstatus) doing=installing ;;
      *) continue ;;
    esac
    printf '\r  %-10s %3.0f%%  %-50.50s' "$doing" "$percent" "$what"
  done
  printf '\r%72s\r' ''
}

# The pinned npm packages of a folder of tests (package-lock.json), fetched
# from the npm registry into its node_modules; again only when the lock
# file changed: tests/web/ has the page test's (puppeteer-core),
# tests/formats/ the independent readers of the export's formats
# (ase-parser).
install_npm_packages() {
  local folder="$1" what="$2"
  command -v npm >/dev/null || return 0
  cmp -s "$folder/package-lock.json" "$folder/node_modules/.installed-lock" && return 0
  echo "Installing $what's npm packages in ${folder#"$root/"}/node_modules"
  if ! (cd "$folder" && npm ci --no-audit --no-fund --no-update-notifier --loglevel=error); then
    echo "install-deps: npm ci in ${folder#"$root/"}/ failed (no way to the npm registry?);" \
      "without its packages $what is skipped" >&2
    return 1
  fi
  cp "$folder/package-lock.json" "$folder/node_modules/.installed-lock"
}

# Sourced (as by its test), it only defines the functions above.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0

if [ "${1:-}" = --check ]; then
  shift
  [ $# -gt 0 ] || usage
  for group in "$@"; do [[ " ${groups[*]} " == *" $group "* ]] || usage; done
  mapfile -t missing < <(missing_of "$@")
  [ ${#missing[@]} -eq 0 ] && exit 0
  echo "${0##*/}: missing ${missing[*]}; install them with:" >&2
  install_line "${missing[@]}" >&2
  exit 1
fi

case "${1:-test}" in
  run) needed=(run) wanted=() ;;
  web) needed=(run web) wanted=() ;;
  test) needed=(run test) wanted=(web window fuzz package pictures page firefox) ;;
  *) usage ;;
esac
mapfile -t missing_needed < <(missing_of "${needed[@]}")
mapfile -t missing < <(missing_of "${needed[@]}" "${wanted[@]}")

if [ ${#missing[@]} -gt 0 ] && [ "$(id -u)" -eq 0 ]; then
  echo "install-deps: missing ${missing[*]}"
  apt_install "${missing[@]}"
elif [ ${#missing_needed[@]} -gt 0 ]; then
  echo "sprite16 needs some packages. Install them with:" >&2
  install_line "${missing[@]}" >&2
  exit 1
elif [ ${#missing[@]} -gt 0 ]; then
  echo "Not installed: ${missing[*]}; the tests that need them will be skipped. To run them too:" >&2
  install_line "${missing[@]}" >&2
fi

if [ "${1:-test}" = test ]; then
  # Without these packages (no way to the npm registry) everything else
  # still runs, as root too: their tests are skipped and say why.
  install_npm_packages "$root/tests/web" "the page test" || true
  install_npm_packages "$root/tests/formats" "the format readers' test" || true
fi
