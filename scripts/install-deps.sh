#!/usr/bin/env bash
# Sets up what sprite16 needs, in tiers:
#
#   scripts/install-deps.sh run    building and running the editor
#   scripts/install-deps.sh web    that, and building its web page (scripts/web.sh)
#   scripts/install-deps.sh test   those, and the tests, benchmarks, fuzzers and package checks;
#                                  also the page test's npm packages (npm ci in tests/web/)
#   scripts/install-deps.sh --check GROUP...   only name what is missing of those groups
#
# As root it runs apt-get for the Debian packages that are missing. As
# another user it names them with the line to run, and fails only when the
# build itself cannot go on: without the rest the tests that need them are
# skipped, each saying why. Where there is no dpkg-query (not Debian) it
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
groups=(run web test window fuzz package pictures page firefox)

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

install_line() {
  local line="apt-get install --no-install-recommends $*"
  if [ "$(id -u)" -eq 0 ]; then echo "  $line"
  elif command -v sudo >/dev/null; then echo "  sudo $line"
  else echo "  su -c '$line'"
  fi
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
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
elif [ ${#missing_needed[@]} -gt 0 ]; then
  echo "sprite16 needs some packages. Install them with:" >&2
  install_line "${missing[@]}" >&2
  exit 1
elif [ ${#missing[@]} -gt 0 ]; then
  echo "Not installed: ${missing[*]}; the tests that need them will be skipped. To run them too:" >&2
  install_line "${missing[@]}" >&2
fi

if [ "${1:-test}" = test ]; then
  # As root the set-up must be whole; another user may go on without these tests.
  install_npm_packages "$root/tests/web" "the page test" || [ "$(id -u)" -ne 0 ]
  install_npm_packages "$root/tests/formats" "the format readers' test" || [ "$(id -u)" -ne 0 ]
fi
