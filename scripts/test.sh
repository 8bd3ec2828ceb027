#!/usr/bin/env bash
# Builds sprite16 with its tests and runs every test, then lists the tests
# that skipped themselves, each with its reason. With SANITIZE=1 the build
# uses AddressSanitizer and UndefinedBehaviorSanitizer.
# Needs the test tier of scripts/install-deps.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" test
build="$root/build-test"
# The benchmarks are built (not run) too, so that they keep compiling.
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPRITE16_TESTS=ON -DSPRITE16_BENCH=ON)
if [ "${SANITIZE:-0}" = 1 ]; then
  build="$root/build-asan"
  flags=(-DCMAKE_BUILD_TYPE=Debug -DSPRITE16_TESTS=ON -DSPRITE16_BENCH=ON -DSPRITE16_SANITIZE=ON)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
cmake -S "$root" -B "$build" "${flags[@]}" --log-level=WARNING
cmake --build "$build" -j"$(nproc)"
cd "$build"
status=0
ctest --output-on-failure -j"$(nproc)" || status=$?
# The reasons of the tests that skipped themselves, which CTest keeps in
# its log: a shell test's "SKIPPED: reason", a GoogleTest's line after
# "Skipped".
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
  /^SKIPPED: / { sub(/^SKIPPED: /, ""); print "  " name ": " $0 }
  /: Skipped$/ { if ((getline reason) > 0) print "  " name ": " reason }' \
  Testing/Temporary/LastTest.log >skipped.txt 2>/dev/null || true
if [ -s skipped.txt ]; then
  echo "Skipped, and why:"
  cat skipped.txt
fi
exit "$status"
