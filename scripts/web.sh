#!/usr/bin/env bash
# Builds the editor's page (the program compiled to WebAssembly, with its
# index.html, page.js and the font file) into one folder and serves it on
# 127.0.0.1 with Python's http.server; open the address it prints.
#
#   scripts/web.sh [--port N] [--build-dir DIR] [--build-only] [--no-setup]
#
# --port N        serve on port N (default 8016)
# --build-dir DIR build in DIR (default build-web/); the page is DIR/page
# --build-only    build, print the page's folder and serve nothing
# --no-setup      leave out the set-up (scripts/install-deps.sh web), as the
#                 page's test does, which has looked for its tools itself
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=8016
build="$root/build-web"
serve=1
setup=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?--port needs a number}; shift 2 ;;
    --build-dir) build=${2:?--build-dir needs a folder}; shift 2 ;;
    --build-only) serve=0; shift ;;
    --no-setup) setup=0; shift ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done

# One line a step on standard error (standard output is the page's folder
# with --build-only).
say() { echo "web.sh: $*" >&2; }
# The build's progress: on a terminal one line that keeps changing, else
# nothing (a test's log).
progress() {
  if [ -t 2 ]; then
    grep --line-buffered -E '^\[ *[0-9]+%\]' | while IFS= read -r line; do printf '\r%-78.78s' "$line" >&2; done
    printf '\r%78s\r' '' >&2
  else
    cat >/dev/null
  fi
}

[ "$setup" = 0 ] || "$root/scripts/install-deps.sh" web >&2
# Debian's Emscripten finds its JavaScript packages there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
say "configuring the page's build in $build (Emscripten)"
# emcmake names the cmake line it runs on standard error: not an error.
emcmake cmake -S "$root" -B "$build" -DSPRITE16_WEB=ON -DSPRITE16_WINDOW=OFF -DSPRITE16_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-O2 \
  >/dev/null 2> >(grep -v '^configure: ' >&2)
say "building the page (the first build takes longest)"
cmake --build "$build" -j"${JOBS:-$(nproc)}" | progress
page="$build/page"
say "the page is in $page"
if [ "$serve" = 0 ]; then
  echo "$page"
  exit 0
fi
echo "sprite16 is at http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$page" "$port"
