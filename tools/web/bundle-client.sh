#!/usr/bin/env bash
# The broker's JavaScript client for the page, in one script: the npm packages that
# tools/web/client/package-lock.json pins (installed with `npm ci` into WORK, again only when the
# lock changed), bundled by esbuild into OUT (`natsClient`, tools/web/client/entry.mjs).
#
#   tools/web/bundle-client.sh WORK OUT
set -euo pipefail
cd "$(dirname "$0")/../.."
work="$1"
out="$2"
src=tools/web/client
mkdir -p "$work" "$(dirname "$out")"
if ! cmp -s "$src/package-lock.json" "$work/installed.lock"; then
  cp "$src/package.json" "$src/package-lock.json" "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$src/package-lock.json" "$work/installed.lock"
fi
cp "$src/entry.mjs" "$work/entry.mjs"
"$work/node_modules/.bin/esbuild" "$work/entry.mjs" --bundle --minify --format=iife --target=es2020 \
  --log-level=warning --outfile="$out"
