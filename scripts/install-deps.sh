#!/usr/bin/env bash
# Installs what sprite16 needs from Debian's packages, in tiers:
#
#   scripts/install-deps.sh run    building and running the editor
#   scripts/install-deps.sh web    that, and building its web page (scripts/web.sh)
#   scripts/install-deps.sh test   those, and the tests, benchmarks, fuzzers and package checks
#
# As root it runs apt-get for the packages that are missing; otherwise it
# prints the one line to run and fails. Where there is no dpkg-query (not
# Debian) it does nothing: the build then says which library CMake cannot find.
set -euo pipefail

# One list a tier; a tier gets its own packages and those of the tiers before it.
tiers=(run web test)
run_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev libcli11-dev
)
web_packages=(emscripten)
test_packages=(
  googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xdotool x11-apps x11-utils x11-xkb-utils imagemagick libx11-dev libxtst-dev
  lintian mandoc desktop-file-utils
  strace e2fsprogs  # a kill at a chosen system call; chattr for the kill benchmark
  chromium  # the page's tests, in headless Chromium
)
# Node.js and npm may come from elsewhere than Debian (Emscripten runs on a
# Node.js, the page's tests install their packages with npm): asked for
# only when there is none.
command -v node >/dev/null || web_packages+=(nodejs)
command -v npm >/dev/null || test_packages+=(npm)

tier=${1:-test}
packages=()
found=0
for t in "${tiers[@]}"; do
  declare -n list="${t}_packages"
  packages+=("${list[@]}")
  unset -n list
  if [ "$t" = "$tier" ]; then found=1; break; fi
done
if [ "$found" -eq 0 ]; then
  echo "usage: scripts/install-deps.sh [${tiers[*]}]" >&2
  exit 2
fi

command -v dpkg-query >/dev/null 2>&1 || exit 0

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "sprite16 needs some packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
