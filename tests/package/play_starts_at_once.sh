#!/bin/sh
# play.sh in a checkout already built starts the program without running cmake, and builds
# again once any file it is built from is newer than the program. The checkout, install-deps.sh,
# the program and cmake are made up in a folder; cmake only says that it ran.
# usage: play_starts_at_once.sh PLAY.sh
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/cmake" "$tree/data" "$tree/src/game" "$tree/build-play/src" "$work/bin"
cp "$1" "$tree/scripts/play.sh"
printf 'exit 0\n' >"$tree/scripts/install-deps.sh"
: >"$tree/CMakeLists.txt"
: >"$tree/src/game/play_game.cpp"
: >"$tree/build-play/CMakeCache.txt"
printf '#!/bin/sh\necho "program $*"\n' >"$tree/build-play/src/ragyinta"
printf '#!/bin/sh\necho "cmake $1" >>"%s/cmake.log"\n' "$work" >"$work/bin/cmake"
chmod +x "$tree/build-play/src/ragyinta" "$work/bin/cmake"
touch -d '2 minutes ago' "$tree/CMakeLists.txt" "$tree/src/game/play_game.cpp"
fail() {
  echo "FAIL $1"
  cat "$work/cmake.log" 2>/dev/null || true
  exit 1
}
run() {
  rm -f "$work/cmake.log"
  PATH=$work/bin:$PATH sh "$tree/scripts/play.sh" --version >"$work/out" 2>&1 || fail "play.sh ended with $?: $(cat "$work/out")"
  grep -qx "program --version" "$work/out" || fail "play.sh did not start the program with its options"
}
run
[ ! -f "$work/cmake.log" ] || fail "play.sh ran cmake in a checkout already built"
touch "$tree/src/game/play_game.cpp"
run
grep -q "cmake --build" "$work/cmake.log" || fail "play.sh did not build after a source changed"
touch -d '2 minutes ago' "$tree/src/game/play_game.cpp"
touch -d '1 minute ago' "$tree/build-play/src/ragyinta"
rm "$tree/build-play/CMakeCache.txt"
run
grep -q "cmake -S" "$work/cmake.log" || fail "play.sh did not configure a build folder without its cache"
echo "ok   play.sh starts a built checkout at once and builds what changed"
