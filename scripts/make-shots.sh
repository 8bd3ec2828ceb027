#!/usr/bin/env bash
# Makes the guide's pictures again: runs every docs/shots/*.script headless
# in a scratch directory that holds the example bank, and puts each picture
# it shoots into docs/shots/. The test `GuideShots` fails when a committed
# picture is no longer what the program shows.
#
#   scripts/make-shots.sh [BUILD_DIR]    (default build/, which it builds)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
if [ $# -eq 0 ]; then
  "$root/scripts/install-deps.sh" --check run
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPRITE16_TESTS=OFF --log-level=WARNING >/dev/null
  cmake --build "$build" -j"$(nproc)" --target sprite16 bank_files >/dev/null
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/sprite16-shots-XXXXXX")
trap 'rm -rf "$work"' EXIT
for script in "$root"/docs/shots/*.script; do
  dir="$work/$(basename "$script" .script)"
  mkdir "$dir"
  cp "$build/examples.dat" "$dir/"
  status=0
  (cd "$dir" && "$build/sprite16" --headless --script "$script" >/dev/null) || status=$?
  case "$status" in 0 | 1) ;; *) echo "make-shots: $script ended with $status" >&2; exit 1 ;; esac
  for shot in "$dir"/*.png; do
    cp "$shot" "$root/docs/shots/"
    echo "docs/shots/$(basename "$shot")"
  done
done
