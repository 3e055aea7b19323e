#!/bin/sh
# Installs the Debian 12 packages that building and playing ragyinta need; with the argument
# "web", also those that building and serving the web edition need; with "test", also those
# that its tests, benchmarks, web edition and packaging need; with "release", those that
# scripts/release.sh needs for the Debian package and the web edition. For the web edition it
# also installs the minifier of its scripts, at the version pinned in tools/web, from npm into
# ${RAGY_WEB_TOOLS:-~/.cache/ragyinta/web-tools} (scripts/build-web.sh looks for it there); for
# the tests, also axe-core, pinned in tools/test, into ${RAGY_TEST_TOOLS:-~/.cache/ragyinta/test-tools}
# (the accessibility test looks for it there). The tests themselves fetch nothing.
set -e
cd "$(dirname "$0")/.."
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
PACKAGES="build-essential cmake pkg-config libpng-dev zlib1g-dev libsdl2-dev libncurses-dev console-setup-linux"
if [ "$1" = web ]; then
  PACKAGES="$PACKAGES emscripten nodejs python3"
fi
if [ "$1" = test ]; then
  PACKAGES="$PACKAGES clang libclang-rt-14-dev libgtest-dev libgmock-dev googletest libbenchmark-dev \
    xvfb xdotool x11-utils tmux imagemagick python3 python3-xlib openbox desktop-file-utils groff-base git \
    emscripten nodejs chromium chromium-driver python3-selenium orca \
    lintian dpkg-dev appstream fakeroot file reuse sgt-puzzles"
  # scripts/check-includes.py: a libc++ that leaves out its headers' transitive includes;
  # .ci/trixie.sh: the Debian 13 root.
  PACKAGES="$PACKAGES clang-16 libc++-16-dev libc++abi-16-dev debootstrap"
fi
if [ "$1" = release ]; then
  PACKAGES="$PACKAGES dpkg-dev file emscripten nodejs"
fi
# The minifier comes from npm: a machine's own node may bring its npm, Debian's node has it as a
# package of its own.
case $1 in
  web | test | release) command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm" ;;
esac
missing=
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ -n "$SUDO" ] && ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps.sh: these packages are missing:$missing" >&2
    echo "install-deps.sh: installing them needs root, and this system has no sudo: run" >&2
    echo "  su -c 'apt-get update && apt-get install --no-install-recommends$missing'" >&2
    echo "install-deps.sh: or install sudo as root first, then run this again" >&2
    exit 1
  fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

case $1 in
  web | test | release)
    tools=${RAGY_WEB_TOOLS:-${XDG_CACHE_HOME:-$HOME/.cache}/ragyinta/web-tools}
    if ! cmp -s tools/web/package-lock.json "$tools/package-lock.json" ||
      [ ! -f "$tools/node_modules/terser/bin/terser" ]; then
      mkdir -p "$tools"
      cp tools/web/package.json tools/web/package-lock.json "$tools/"
      # The lock file names every package with its checksum; no package's own scripts run.
      npm ci --prefix "$tools" --ignore-scripts --no-audit --no-fund --loglevel=error
    fi
    ;;
esac
if [ "$1" = test ]; then
  tools=${RAGY_TEST_TOOLS:-${XDG_CACHE_HOME:-$HOME/.cache}/ragyinta/test-tools}
  if ! cmp -s tools/test/package-lock.json "$tools/package-lock.json" ||
    [ ! -f "$tools/node_modules/axe-core/axe.min.js" ]; then
    mkdir -p "$tools"
    cp tools/test/package.json tools/test/package-lock.json "$tools/"
    npm ci --prefix "$tools" --ignore-scripts --no-audit --no-fund --loglevel=error
  fi
fi
