#!/usr/bin/env bash
# Builds the program and runs every test: once as built, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each libFuzzer target
# for a bounded time. The last lines sum up every stage, so that what failed
# shows even where only the end of the output is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

status=0
summary=()
total_passed=0
total_failed=0

# Runs one build folder's tests; any failure fails the run. The end-to-end
# tests talk over real pseudo-terminals with real time-outs, so the failed
# tests are run once more on their own, only to tell in the summary whether a
# failure comes back (a fault) or not (timing, load: a fault of the test or a
# race worth finding).
run_suite() {
  local dir=$1 timeout=$2
  shift 2
  local log="$dir/ctest.log"
  if (cd "$dir" && env "$@" ctest --output-on-failure --parallel "$(nproc)" --timeout "$timeout") 2>&1 | tee "$log"; then
    :
  else
    local first
    first=$(sed 's/^[0-9]*://' "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | tr '\n' ' ')
    echo "== $dir: running the failed tests again, one at a time: $first"
    status=1
    if (cd "$dir" && env "$@" ctest --rerun-failed --output-on-failure --timeout "$timeout") 2>&1 | tee "$log.rerun"; then
      summary+=("$dir: FAILED, but passed when run again alone: $first")
    else
      summary+=("$dir: FAILED, also when run again alone: $(sed 's/^[0-9]*://' "$dir/Testing/Temporary/LastTestsFailed.log" | tr '\n' ' ')")
    fi
  fi
  local count failed
  count=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  failed=$(sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
  count=${count:-0}
  failed=${failed:-0}
  rm -f "$log.rerun"
  summary+=("$dir: $((count - failed)) of $count tests passed")
  total_passed=$((total_passed + count - failed))
  total_failed=$((total_failed + failed))
}

bash scripts/build.sh build
run_suite build 300

bash scripts/build.sh build-asan -DKR3_SANITIZE=ON
run_suite build-asan 600 ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1

if [ -f tests/fuzz/CMakeLists.txt ]; then
  bash scripts/build.sh build-fuzz -DKR3_FUZZ=ON -DKR3_TESTS=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
  seconds=${KR3_FUZZ_SECONDS:-60}
  for f in build-fuzz/tests/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    log="build-fuzz/$name.log"
    echo "Fuzzing $name for ${seconds}s (output in $log)"
    if "$f" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="build-fuzz/$name-" >"$log" 2>&1; then
      grep -E '^Done [0-9]+ runs' "$log" || true
      summary+=("$name: nothing found in $(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log") runs")
    else
      tail -n 60 "$log"
      status=1
      summary+=("$name: FAILED, see the report above (input saved as build-fuzz/$name-*)")
    fi
  done
fi

echo
echo "==== Summary ===="
printf '%s\n' "${summary[@]}"
echo "tests: $total_passed passed, $total_failed failed"
exit $status
