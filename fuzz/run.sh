#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang++, ASan + UBSan) and
# runs them all at once, each for SECONDS (default 60), starting from a copy
# of its seed corpus in fuzz/corpus/ (new inputs go to the copy, never into
# the repository). Prints the executions of every target and fails when any
# of them finds a crash; the crashing input is kept under
# build-fuzz/findings/ and each target's log under build-fuzz/logs/.
#
#   fuzz/run.sh [SECONDS]
#   build-fuzz/fuzz/fuzz_editor build-fuzz/findings/fuzz_editor/crash-...   # replay one
#   SPRITE16_FUZZ_SHOW=1 build-fuzz/fuzz/fuzz_editor FILE    # its files and script
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: fuzz/run.sh [SECONDS]" >&2
  exit 2
fi

"$root/scripts/install-deps.sh" --check run fuzz
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSPRITE16_FUZZ=ON -DSPRITE16_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_targets >/dev/null

# The editor's targets save, sync and remove files in their scratch
# directories at every run; on a disk the syncs alone take more time than
# the runs. So the work goes to memory (/dev/shm, or FUZZ_SCRATCH) where
# there is a place for it, else under TMPDIR.
scratch=${FUZZ_SCRATCH:-/dev/shm}
if ! [ -d "$scratch" ] || ! [ -w "$scratch" ]; then scratch=${TMPDIR:-/tmp}; fi
work=$(mktemp -d "$scratch/sprite16-fuzz-run-XXXXXX")
# Targets still running when the script is stopped are stopped with it.
trap 'jobs -p | xargs -r kill 2>/dev/null; wait; rm -rf "$work"' EXIT
# The targets make their scratch directories under TMPDIR; a crashing run
# leaves its own behind, and this way it goes with the rest.
export TMPDIR="$work"
mkdir -p "$build/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Every target runs at once, each on a core of its own, for the same time.
targets=()
pids=()
while read -r target max_len; do
  corpus="$work/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  cp "$root/fuzz/corpus/$target/"* "$corpus/"
  "$build/fuzz/$target" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$findings/" </dev/null >"$build/logs/$target.log" 2>&1 &
  targets+=("$target")
  pids+=("$!")
done < <(grep '^fuzz_' "$root/fuzz/targets.txt")

failed=()
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log="$build/logs/$target.log"
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    printf '%-20s %10s executions in %ss (%s a second), no finding\n' "$target" "${runs:-?}" "$seconds" "${rate:-?}"
  else
    failed+=("$target")
    printf '%-20s %10s executions, FINDING (exit %s; log %s)\n' "$target" "${runs:-?}" "$status" "$log"
    grep -E "sprite16 fuzz finding|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY:|Test unit written" \
      "$log" | head -n 20 | sed 's/^/    /'
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found crashes in: ${failed[*]}" >&2
  exit 1
fi
