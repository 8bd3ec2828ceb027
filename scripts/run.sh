#!/usr/bin/env bash
# Builds sprite16 and starts it in the current directory (where your .dat
# banks are). Arguments go to sprite16, e.g. --scale 3 or --help.
# Needs only what building and running take (scripts/install-deps.sh run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" run
echo "Building sprite16 in $root/build" >&2
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DSPRITE16_TESTS=OFF --log-level=WARNING >&2
cmake --build "$root/build" -j"$(nproc)" --target sprite16 >&2
exec "$root/build/sprite16" "$@"
