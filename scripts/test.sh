#!/bin/sh
# Installs what is needed, builds the program twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer), fuzzes the score-file reader for a short while and runs every
# test of both builds; the plain build's tests build the web edition (into build/web) and play
# it under node and in headless Chromium.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh test
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAGY_TESTS=ON -DRAGY_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DRAGY_SANITIZE=ON -DRAGY_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
# The fuzzer's log is long: it is shown only when the fuzzer finds something.
if ! sh scripts/fuzz.sh >build/fuzz.log 2>&1; then
  tail -n 60 build/fuzz.log
  echo "the score-file fuzzer failed; its log is build/fuzz.log"
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units)' build/fuzz.log || true
ctest --test-dir build-asan --output-on-failure -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
