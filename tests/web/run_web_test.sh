#!/bin/sh
# The web edition's tests, one per first argument; each skips (status 77) with a message when
# a tool it needs is missing.
#   build DIR                     builds the web edition into DIR (scripts/build-web.sh)
#   golden DIR                    replays the golden scripts with node DIR/headless/ragyinta.js
#   licences DIR                  the site's licences.txt: the game's and its libraries' licences
#   files DIR                     the page's own files (page_files.js) under node, case by case
#   numbers DIR NUMBER_TABLE      compares the node build's number table with the native one
#   browser DIR RAGYINTA PYTHON3 [TEST]
#                                 plays the page DIR/site in headless Chromium: TEST.py of this
#                                 folder (browser_test by default) against the native RAGYINTA
#   access DIR RAGYINTA PYTHON3   the page for every player (keyboard, layout, screen reader, axe-core);
#                                 axe-core is the one of tools/test, which scripts/install-deps.sh
#                                 test installs into RAGY_TEST_TOOLS: a test fetches nothing
#   orca DIR PYTHON3              the page played with Orca and Chromium on a display of their own
set -eu
what=$1
dir=$2
here=$(cd "$(dirname "$0")" && pwd)
skip() {
  echo "skipped: $*"
  exit 77
}
need_web() {
  command -v node >/dev/null 2>&1 || skip "no node (apt-get install nodejs)"
  [ -f "$dir/headless/ragyinta.js" ] || skip "no web build in $dir (is emscripten installed?)"
}
case $what in
  build)
    command -v emcc >/dev/null 2>&1 || skip "no emcc (apt-get install emscripten)"
    command -v node >/dev/null 2>&1 || skip "no node (apt-get install nodejs)"
    RAGY_WEB_BUILD_DIR=$dir sh "$here/../../scripts/build-web.sh"
    ;;
  golden)
    need_web
    exec sh "$here/../golden/check_golden.sh" node "$dir/headless/ragyinta.js"
    ;;
  licences)
    # The site's licences.txt holds the game's licence word for word, and a part for each
    # library in its program.
    [ -f "$dir/site/index.html" ] || skip "no web build in $dir (is emscripten installed?)"
    notices=$dir/site/licences.txt
    [ -f "$notices" ] || { echo "FAIL the site has no licences.txt"; exit 1; }
    grep -qxF "$(head -n 1 "$here/../../LICENSE")" "$notices" && python3 - "$notices" "$here/../../LICENSE" <<'CHECK' || exit 1
import sys
notices, licence = (open(name, encoding="utf-8").read() for name in sys.argv[1:])
failed = False
for need in [licence, "==== ragyinta (LICENSE) ====", "==== libc++ (", "==== libc++abi (", "==== musl (COPYRIGHT) ====",
             "==== compiler-rt (", "==== emscripten, its runtime and system libraries (", "Apache License",
             "LLVM Exceptions", "musl as a whole is licensed under the following standard MIT license"]:
    if need not in notices:
        print("FAIL licences.txt lacks " + need.splitlines()[0])
        failed = True
if not failed:
    print("ok   licences.txt: the game's MIT text, emscripten's runtime, libc++, libc++abi, compiler-rt, musl, Apache-2.0")
sys.exit(1 if failed else 0)
CHECK
    ;;
  files)
    command -v node >/dev/null 2>&1 || skip "no node (apt-get install nodejs)"
    exec node "$here/page_files_test.js" "$here/../../src/platform/web/page_files.js"
    ;;
  numbers)
    need_web
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    "$3" >"$work/native"
    node "$dir/wasm/tests/numbers/number_table.js" >"$work/web"
    if ! cmp -s "$work/native" "$work/web"; then
      echo "the web build's number texts and readings differ from the native build's:"
      diff "$work/native" "$work/web" | head -n 20
      exit 1
    fi
    echo "ok: $(wc -l <"$work/native") cases read and written alike"
    ;;
  browser)
    need_web
    [ -x /usr/bin/chromium ] || skip "no /usr/bin/chromium (apt-get install chromium)"
    [ -x /usr/bin/chromedriver ] || skip "no /usr/bin/chromedriver (apt-get install chromium-driver)"
    "$4" -c 'import selenium' 2>/dev/null || skip "no selenium for $4 (apt-get install python3-selenium)"
    exec "$4" "$here/${5:-browser_test}.py" "$dir/site" "$3"
    ;;
  access)
    need_web
    [ -x /usr/bin/chromium ] || skip "no /usr/bin/chromium (apt-get install chromium)"
    [ -x /usr/bin/chromedriver ] || skip "no /usr/bin/chromedriver (apt-get install chromium-driver)"
    "$4" -c 'import selenium' 2>/dev/null || skip "no selenium for $4 (apt-get install python3-selenium)"
    tools=${RAGY_TEST_TOOLS:-${XDG_CACHE_HOME:-$HOME/.cache}/ragyinta/test-tools}
    axe=$tools/node_modules/axe-core/axe.min.js
    # Installed from the lock file, which names the version and its checksum: only that one.
    cmp -s "$here/../../tools/test/package-lock.json" "$tools/package-lock.json" && [ -f "$axe" ] ||
      skip "no axe-core of tools/test in $tools (sh scripts/install-deps.sh test)"
    exec "$4" "$here/access_test.py" "$dir/site" "$3" "$axe"
    ;;
  orca)
    need_web
    [ -x /usr/bin/chromium ] || skip "no /usr/bin/chromium (apt-get install chromium)"
    command -v orca >/dev/null 2>&1 || skip "no orca (apt-get install orca)"
    for tool in Xvfb xdotool dbus-run-session; do
      command -v $tool >/dev/null 2>&1 || skip "no $tool (apt-get install xvfb xdotool dbus-daemon)"
    done
    [ -x /usr/libexec/at-spi-bus-launcher ] || skip "no at-spi-bus-launcher (apt-get install at-spi2-core)"
    "$3" -c 'import pyatspi' 2>/dev/null || skip "no pyatspi for Orca (apt-get install python3-pyatspi)"
    exec "$3" "$here/orca_test.py" "$dir/site"
    ;;
  *)
    echo "run_web_test.sh: unknown test $what" >&2
    exit 2
    ;;
esac
