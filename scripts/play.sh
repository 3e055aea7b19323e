#!/bin/sh
# Installs what is needed, builds ragyinta and starts it in a window with the default drive.
# It builds in a folder of its own, build-play, and leaves the tests' build folder as it is.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAGY_TESTS=OFF -DRAGY_BENCH=OFF >/dev/null
cmake --build build-play -j "$(nproc 2>/dev/null || echo 2)"
exec build-play/src/ragyinta "$@"
