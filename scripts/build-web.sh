#!/bin/sh
# Builds the web edition: the site (static files, with the page's program in its two builds)
# into $RAGY_WEB_BUILD_DIR/site and the headless program for node at
# $RAGY_WEB_BUILD_DIR/headless/ragyinta.js.
# RAGY_WEB_BUILD_DIR defaults to build-web, RAGY_WEB_BUILD_TYPE (the CMake build type) to
# MinSizeRel: a first visit loads the page's program, so its size counts more than its speed.
# The page's scripts are minified by the terser that scripts/install-deps.sh web installs into
# RAGY_WEB_TOOLS; without it they stay as written (RAGY_WEB_MINIFY=required makes that an error).
# RAGY_JOBS is the number of parallel build jobs (default: the processors).
set -e
cd "$(dirname "$0")/.."
out=${RAGY_WEB_BUILD_DIR:-build-web}
mkdir -p "$out"
out=$(cd "$out" && pwd)
type=${RAGY_WEB_BUILD_TYPE:-MinSizeRel}
tools=${RAGY_WEB_TOOLS:-${XDG_CACHE_HOME:-$HOME/.cache}/ragyinta/web-tools}
minifier=$tools/node_modules/terser/bin/terser
if ! cmp -s tools/web/package-lock.json "$tools/package-lock.json" || [ ! -f "$minifier" ]; then
  [ "${RAGY_WEB_MINIFY:-}" != required ] || { echo "build-web.sh: no terser of tools/web in $tools" >&2; exit 1; }
  echo "build-web.sh: no terser of tools/web in $tools (sh scripts/install-deps.sh web): scripts not minified" >&2
  minifier=
fi
jobs=${RAGY_JOBS:-$(nproc 2>/dev/null || echo 2)}
case $jobs in '' | *[!0-9]* | 0) echo "build-web.sh: RAGY_JOBS must be a number of jobs, 1 or more" >&2; exit 1 ;; esac
# emcc needs Debian's node modules (acorn), which a newer node does not search by itself.
export NODE_PATH=/usr/share/nodejs
# The build-time tools (the font, the icon, the first picture) run natively.
cmake -S . -B "$out/tools" -DCMAKE_BUILD_TYPE=Release -DRAGY_TESTS=OFF -DRAGY_BENCH=OFF >/dev/null
cmake --build "$out/tools" -j "$jobs" --target embed_font make_icon make_first_picture
# The page's program twice, from the same game code: with JSPI and wasm exceptions in wasm-jspi,
# then the fallback with Asyncify in wasm, with the site around both and the node programs.
for build in wasm-jspi wasm; do
  emcmake cmake -S . -B "$out/$build" -DCMAKE_BUILD_TYPE="$type" \
    -DRAGY_HOST_EMBED_FONT="$out/tools/src/platform/machine/embed_font" \
    -DRAGY_HOST_MAKE_ICON="$out/tools/data/make_icon" \
    -DRAGY_HOST_MAKE_FIRST_PICTURE="$out/tools/data/make_first_picture" -DRAGY_SITE_DIR="$out/site" \
    -DRAGY_WEB_MINIFIER="$minifier" -DRAGY_WEB_JSPI=$([ $build = wasm ] && echo OFF || echo ON) >/dev/null
done
cmake --build "$out/wasm-jspi" -j "$jobs" --target ragyinta_web
cmake --build "$out/wasm" -j "$jobs"
mkdir -p "$out/headless"
cp "$out/wasm/src/ragyinta.js" "$out/wasm/src/ragyinta.wasm" "$out/headless/"

# The site carries the licence texts of all that it is made of: the game's, and those of the
# runtime and the C and C++ libraries that emscripten builds into its program, from wherever
# this emscripten keeps them (Debian's package states them in its copyright file).
emscripten=$(dirname "$(readlink -f "$(command -v emcc)")")
notices=$out/site/licences.txt.new
{
  echo "The web edition of ragyinta is the game's own code, under the MIT licence, built with"
  echo "emscripten, which adds to its program (ragyinta*.js, ragyinta*.wasm) its JavaScript runtime,"
  echo "libc++ and libc++abi, the C library of musl and compiler-rt's builtins. Their licences follow."
} >"$notices"
# title | the files that may hold it, the first one found is taken
while IFS='|' read -r title candidates; do
  found=
  for file in $candidates; do
    file=$(printf '%s' "$file" | sed "s|@EMSCRIPTEN@|$emscripten|")
    if [ -f "$file" ]; then
      found=$file
      break
    fi
  done
  if [ -z "$found" ]; then
    echo "build-web.sh: no licence text of $title (looked for $candidates, with @EMSCRIPTEN@ $emscripten)" >&2
    exit 1
  fi
  printf '\n\n==== %s (%s) ====\n\n' "$title" "$(basename "$found")" >>"$notices"
  cat "$found" >>"$notices"
done <<PARTS
ragyinta|LICENSE
emscripten, its runtime and system libraries|/usr/share/doc/emscripten/copyright @EMSCRIPTEN@/LICENSE
libc++|@EMSCRIPTEN@/system/lib/libcxx/LICENSE.TXT @EMSCRIPTEN@/system/lib/libcxx/CREDITS.TXT
libc++abi|@EMSCRIPTEN@/system/lib/libcxxabi/LICENSE.TXT @EMSCRIPTEN@/system/lib/libcxxabi/CREDITS.TXT
compiler-rt|@EMSCRIPTEN@/system/lib/compiler-rt/LICENSE.TXT @EMSCRIPTEN@/system/lib/compiler-rt/CREDITS.TXT
musl|@EMSCRIPTEN@/system/lib/libc/musl/COPYRIGHT
the Apache License 2.0, with the LLVM exception above|/usr/share/common-licenses/Apache-2.0 @EMSCRIPTEN@/system/lib/libcxx/LICENSE.TXT
PARTS
mv "$notices" "$out/site/licences.txt"
