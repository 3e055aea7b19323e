#!/bin/sh
# Installs what is needed, builds ragyinta and starts it in a window with the default drive.
# It builds in a folder of its own, build-play, and leaves the tests' build folder as it is.
# When the program there is newer than every file it is built from, it starts at once.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
program=build-play/src/ragyinta
if [ ! -x "$program" ] || [ ! -f build-play/CMakeCache.txt ] ||
  [ -n "$(find CMakeLists.txt cmake data src -newer "$program" -print 2>/dev/null | head -n 1)" ]; then
  cmake -S . -B build-play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAGY_TESTS=OFF -DRAGY_BENCH=OFF >/dev/null
  cmake --build build-play -j "${RAGY_JOBS:-$(nproc 2>/dev/null || echo 2)}"
fi
exec "$program" "$@"
