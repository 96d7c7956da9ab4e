#!/usr/bin/env bash
# The stages of `make test`, each run to its end whatever the one before it did, then one summary
# of them all: every test of the plain build, the same again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz corpora replayed through the libFuzzer programs (whose
# chatter goes to a log), and the browser's page in headless Chromium when it was built. Exits
# non-zero when any stage failed.
#
# Run by the Makefile (BUILD, ASAN_BUILD, FUZZ_BUILD, JOBS and MAKE come from it).
set -uo pipefail
cd "$(dirname "$0")/.."

BUILD="${BUILD:-build}"
FUZZ_BUILD="${FUZZ_BUILD:-build-fuzz}"
JOBS="${JOBS:-$(nproc)}"
MAKE="${MAKE:-make}"
logs="$BUILD/test-logs"
mkdir -p "$logs"

stages=()   # "name|passed|failed|note"
passed_all=0
failed_all=0

record() {
  stages+=("$1|$2|$3|$4")
  passed_all=$((passed_all + $2))
  failed_all=$((failed_all + $3))
}

# A ctest run, shown as it goes; its closing line says how many test programs passed.
ctest_stage() {
  local name="$1" log="$2"
  shift 2
  "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local line
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [[ $line =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    local failed=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    record "$name" $((total - failed)) "$failed" "test programs"
  else
    record "$name" 0 1 "did not run to its end (exit $rc): see $log"
  fi
}

ctest_stage "plain build" "$logs/plain.log" \
  ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"
ctest_stage "sanitizer build" "$logs/sanitizers.log" \
  "$MAKE" --no-print-directory test-asan DEPS=test

# The fuzz corpora: every input of each corpus through its libFuzzer program, quietly.
fuzz_log="$logs/fuzz.log"
if "$MAKE" --no-print-directory test-fuzz DEPS=test > "$fuzz_log" 2>&1; then
  if grep -q "no clang++" "$fuzz_log"; then
    record "fuzz corpora" 0 0 "skipped: no clang++ (the plain and sanitizer runs replay them)"
  else
    runs=$(grep -cE '^Done [0-9]+ runs' "$fuzz_log")
    # "INFO:  11 files found in tests/fuzz/corpus/plist": each corpus and its inputs.
    corpora=$(sed -nE 's|^INFO: +([0-9]+) files found in .*/([^/]+)/?$|\2 \1 inputs|p' "$fuzz_log" | paste -sd, -)
    record "fuzz corpora" "$runs" 0 "replayed without a crash: ${corpora:-none} (log: $fuzz_log)"
  fi
else
  record "fuzz corpora" 0 1 "a program crashed or did not build: see $fuzz_log"
fi

# The page in a real headless Chromium (tests/web), when `make web` has built it; skipped without
# the page, Chromium or Node.js, so a machine that never built it spends nothing on it.
web_log="$logs/web.log"
if [ -f "$BUILD/web/torvanel.wasm" ] && command -v chromium > /dev/null && command -v node > /dev/null; then
  if BUILD="$BUILD" bash tools/web/run-tests.sh > "$web_log" 2>&1; then web_rc=0; else web_rc=1; fi
  web_pass=$(sed -nE 's/^# pass ([0-9]+)$/\1/p' "$web_log" | tail -n 1)
  web_fail=$(sed -nE 's/^# fail ([0-9]+)$/\1/p' "$web_log" | tail -n 1)
  if [ -n "$web_pass" ] && [ -n "$web_fail" ] && { [ "$web_fail" -gt 0 ] || [ "$web_rc" -eq 0 ]; }; then
    record "browser" "$web_pass" "$web_fail" "the page in headless Chromium (log: $web_log)"
  else
    record "browser" 0 1 "did not run to its end: see $web_log"
  fi
else
  record "browser" 0 0 "skipped: no page built (make web), or no chromium or node"
fi

echo
echo "== make test: every stage =="
for s in "${stages[@]}"; do
  IFS='|' read -r name passed failed note <<< "$s"
  printf '  %-16s %4d passed, %d failed   %s\n' "$name" "$passed" "$failed" "$note"
done
echo "summary: $passed_all passed, $failed_all failed"
[ "$failed_all" -eq 0 ]
