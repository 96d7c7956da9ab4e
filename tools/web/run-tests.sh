#!/usr/bin/env bash
# The page's tests in a real headless Chromium (tests/web/page.test.mjs, and online play through a
# local broker and match service in tests/web/online.test.mjs, on $BUILD/bin's matchd and
# torvanel-sim): installs their driver (puppeteer-core, from npm, as tests/web/package-lock.json
# pins it) when it is missing, then runs them on $BUILD/web (make web) and prints node's TAP
# report, its figures line included.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${BUILD:-build}"
[ -f "$BUILD/web/torvanel.wasm" ] || { echo "no page in $BUILD/web: make web" >&2; exit 1; }
if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
start=$(date +%s)
TORVANEL_WEB_DIR="$BUILD/web" TORVANEL_BIN_DIR="$BUILD/bin" node --test --test-concurrency=1 --test-reporter=tap \
  tests/web/page.test.mjs tests/web/online.test.mjs
echo "# browser tests took $(($(date +%s) - start)) s"
