#!/usr/bin/env bash
# Builds sprite16 and starts it in the current directory (where your .dat
# banks are). Arguments go to sprite16, e.g. --scale 3 or --help.
#
#   scripts/run.sh [--examples] [SPRITE16 ARGUMENTS]
#
# --examples   start it instead in a new scratch directory that holds a
#              copy of the example banks (examples.dat, icon.dat); what
#              you save there stays there
#
# Sets up what building and running take (scripts/install-deps.sh run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
examples=0
if [ "${1:-}" = --examples ]; then
  examples=1
  shift
fi
"$root/scripts/install-deps.sh" run
echo "Building sprite16 in $root/build" >&2
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DSPRITE16_TESTS=OFF --log-level=WARNING >&2
cmake --build "$root/build" -j"$(nproc)" --target sprite16 bank_files >&2
if [ "$examples" = 1 ]; then
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/sprite16-examples-XXXXXX")
  cp "$root/build/examples.dat" "$root/build/icon.dat" "$scratch/"
  echo "sprite16 starts in $scratch, with a copy of the example banks: Alt+L lists them" >&2
  cd "$scratch"
fi
exec "$root/build/sprite16" "$@"
