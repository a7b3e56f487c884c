#!/usr/bin/env bash
# Builds the program and runs every test: once as built, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the reply-parser fuzzer
# for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

status=0
bash scripts/build.sh build
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 300) || status=1

bash scripts/build.sh build-asan -DKR3_SANITIZE=ON
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure --parallel "$(nproc)" --timeout 600) || status=1

if [ -f tests/fuzz/CMakeLists.txt ]; then
  bash scripts/build.sh build-fuzz -DKR3_FUZZ=ON -DKR3_TESTS=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
  seconds=${KR3_FUZZ_SECONDS:-60}
  for f in build-fuzz/tests/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    echo "Fuzzing $(basename "$f") for ${seconds}s"
    "$f" -max_total_time="$seconds" -print_final_stats=1 || status=1
  done
fi

exit $status
