#!/bin/sh
# Installs what is needed, builds ragyinta and starts it in a window with the default drive.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAGY_TESTS=OFF -DRAGY_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
exec build/src/ragyinta "$@"
