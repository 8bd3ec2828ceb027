#!/usr/bin/env bash
# Runs one fuzz target of two fuzz builds at the same time, each from its own
# copy of the same seeds (fuzz/corpus/TARGET), for the same seconds, and
# prints each one's executions and executions a second from libFuzzer's
# final statistics. A side is NAME=BUILD-FUZZ-DIR[:SCRATCH], SCRATCH being
# where its scratch directories go (TMPDIR; default /tmp).
#
#   bench/fuzz_side_by_side.sh fuzz_editor 60 before=old/build-fuzz:/tmp after=build-fuzz:/dev/shm
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=$1 seconds=$2
shift 2
max_len=$(awk -v t="$target" '$1 == t { print $2 }' "$root/fuzz/targets.txt")
work=$(mktemp -d "${TMPDIR:-/tmp}/sprite16-side-by-side-XXXXXX")
trap 'jobs -p | xargs -r kill 2>/dev/null; wait; rm -rf "$work"' EXIT
names=()
for side in "$@"; do
  name=${side%%=*} rest=${side#*=}
  build=${rest%%:*} scratch=/tmp
  [[ "$rest" == *:* ]] && scratch=${rest#*:}
  mkdir -p "$work/$name/corpus"
  cp "$root/fuzz/corpus/$target/"* "$work/$name/corpus/"
  tmp=$(mktemp -d "$scratch/sprite16-side-by-side-$name-XXXXXX")
  TMPDIR="$tmp" "$build/fuzz/$target" "$work/$name/corpus" -max_total_time="$seconds" -max_len="$max_len" \
    -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 </dev/null >"$work/$name/log" 2>&1 &
  names+=("$name:$tmp")
done
wait
for entry in "${names[@]}"; do
  name=${entry%%:*}
  rm -rf "${entry#*:}"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name/log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$name/log")
  cov=$(grep -o 'cov: [0-9]*' "$work/$name/log" | tail -n 1)
  printf '%-12s %-16s %8s executions in %ss, %6s a second, %s\n' "$name" "$target" "${runs:-?}" "$seconds" "${rate:-?}" "$cov"
done
