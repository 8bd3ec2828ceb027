#!/usr/bin/env bash
# Installs what sprite16 needs to build, run and test, from Debian's packages.
# As root it runs apt-get; otherwise it prints the one line to run.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev libcli11-dev
  googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xdotool x11-apps x11-utils x11-xkb-utils imagemagick libx11-dev libxtst-dev
  # The page (scripts/web.sh) and its tests in headless Chromium.
  emscripten chromium
)
# Node.js and npm may come from elsewhere than Debian (Emscripten needs a
# Node.js, the page's tests npm): asked for only when there is none.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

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
