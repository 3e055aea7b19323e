#!/bin/sh
# Fuzzes the score-file reader with clang's libFuzzer (address and undefined-behaviour
# sanitizers on) for a bounded time: FUZZ_SECONDS, 45 by default. Seeds: fuzz/corpus and the
# score tests' fixture files; the inputs found go to build-fuzz/corpus, never into the tree.
set -e
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-45}
out=build-fuzz
mkdir -p "$out/corpus" "$out/artifacts"
clang++ -std=c++20 -O1 -g -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Isrc fuzz/score_file_fuzz.cpp src/scores/score_format.cpp src/platform/number_format.cpp \
  -o "$out/score_file_fuzz"
"$out/score_file_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$out/artifacts/" "$out/corpus" fuzz/corpus tests/scores/fixtures
