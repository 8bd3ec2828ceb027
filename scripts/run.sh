#!/usr/bin/env bash
# Builds sprite16 and starts it in the current directory (where your .dat
# banks are). Arguments go to sprite16, e.g. --scale 3 or --help.
#
#   scripts/run.sh [--examples] [SPRITE16 ARGUMENTS]
#
# --examples   start it instead in a new scratch directory that holds a
#              copy of the example banks (examples.dat, icon.dat); what
#              you save there stays there, and a directory left as it was
#              is removed at the end
#
# Sets up what building and running take (scripts/install-deps.sh run),
# saying each step. Its exit code is sprite16's: 1 after a confirmed exit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
examples=0
if [ "${1:-}" = --examples ]; then
  examples=1
  shift
fi
say() { echo "run.sh: $*" >&2; }
"$root/scripts/install-deps.sh" run >&2
say "configuring the build in $root/build"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DSPRITE16_TESTS=OFF --log-level=WARNING >&2
say "building sprite16 (the first time about half a minute)"
cmake --build "$root/build" -j"$(nproc)" --target sprite16 bank_files >&2
if [ "$examples" = 0 ]; then
  say "starting $root/build/sprite16"
  exec "$root/build/sprite16" "$@"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/sprite16-examples-XXXXXX")
cp "$root/build/examples.dat" "$root/build/icon.dat" "$scratch/"
say "sprite16 starts in $scratch, with a copy of the example banks: Alt+L lists them"
status=0
(cd "$scratch" && "$root/build/sprite16" "$@") || status=$?
# Left as it was (the two banks, unchanged, and nothing else): removed.
if [ "$(ls -A "$scratch")" = "$(printf 'examples.dat\nicon.dat')" ] &&
  cmp -s "$scratch/examples.dat" "$root/build/examples.dat" && cmp -s "$scratch/icon.dat" "$root/build/icon.dat"; then
  rm -r "$scratch"
  say "nothing was saved in $scratch: removed"
else
  say "what was saved is in $scratch"
fi
exit "$status"
