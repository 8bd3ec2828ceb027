#!/usr/bin/env bash
# The page in headless Chromium: builds the page, installs the test's pinned
# packages (puppeteer-core) beside a copy of the test and runs it.
#
#   run.sh SOURCE_DIR OUT_DIR SPRITE16_BINARY
#
# Exit code 77 (skipped) when Emscripten, Node.js or Chromium is missing.
set -euo pipefail
src=$1 out=$2 sprite16=$3
for tool in emcmake node npm; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: no $tool (scripts/install-deps.sh installs it)"; exit 77; }
done
if [ -z "${CHROMIUM:-}" ] && ! command -v chromium >/dev/null; then
  echo "SKIPPED: no chromium (scripts/install-deps.sh installs it, or name one in CHROMIUM)"
  exit 77
fi
page=$(JOBS=${JOBS:-4} "$src/scripts/web.sh" --build-only --build-dir "$out/web")

tests="$out/web-tests"
mkdir -p "$tests"
cp "$src"/tests/web/package.json "$src"/tests/web/package-lock.json "$src"/tests/web/*.mjs "$tests/"
# npm ci starts from nothing each time: only when the lock file changed.
if ! cmp -s "$tests/package-lock.json" "$tests/node_modules/.installed-lock"; then
  (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$tests/package-lock.json" "$tests/node_modules/.installed-lock"
fi
exec node "$tests/page_test.mjs" "$page" "$sprite16" "$src/docs/keys.tsv"
