#!/bin/sh
# Fuzzes the score-file reader with clang's libFuzzer (address and undefined-behaviour
# sanitizers on) for a bounded time: FUZZ_SECONDS, 45 by default. The target is built by CMake
# (RAGY_FUZZ) in its own folder, build-fuzz. Seeds: fuzz/corpus and the score tests' fixture
# files; the inputs found go to build-fuzz/corpus, never into the tree.
set -e
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-45}
out=build-fuzz
cmake -S . -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAGY_FUZZ=ON \
  -DRAGY_TESTS=OFF -DRAGY_BENCH=OFF -DRAGY_WINDOW=OFF >/dev/null
cmake --build "$out" --target score_file_fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"
mkdir -p "$out/corpus" "$out/artifacts"
"$out/fuzz/score_file_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$out/artifacts/" "$out/corpus" fuzz/corpus tests/scores/fixtures
