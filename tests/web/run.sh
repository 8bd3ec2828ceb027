#!/usr/bin/env bash
# The page in headless Chromium: builds the page and runs the test with its
# pinned packages (puppeteer-core), which scripts/install-deps.sh test
# installs in tests/web/node_modules.
#
#   run.sh SOURCE_DIR OUT_DIR SPRITE16_BINARY
#
# Exit code 77 (skipped) when Emscripten, Node.js, Chromium or the packages
# are missing.
set -euo pipefail
src=$1 out=$2 sprite16=$3
for tool in emcmake node; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: no $tool (scripts/install-deps.sh installs it)"; exit 77; }
done
if [ -z "${CHROMIUM:-}" ] && ! command -v chromium >/dev/null; then
  echo "SKIPPED: no chromium (scripts/install-deps.sh installs it, or name one in CHROMIUM)"
  exit 77
fi
if ! cmp -s "$src/tests/web/package-lock.json" "$src/tests/web/node_modules/.installed-lock"; then
  echo "SKIPPED: the page test's npm packages are not installed, or not those of package-lock.json" \
    "(scripts/install-deps.sh test installs them)"
  exit 77
fi
page=$(JOBS=${JOBS:-4} "$src/scripts/web.sh" --build-only --no-setup --build-dir "$out/web")
exec node "$src/tests/web/page_test.mjs" "$page" "$sprite16" "$src/docs/keys.tsv"
