#!/usr/bin/env bash
# Builds sprite16 and starts it in the current directory (where your .dat
# banks are). Arguments go to sprite16, e.g. --scale 3 or --help.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DSPRITE16_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target sprite16 >/dev/null
exec "$root/build/sprite16" "$@"
