#!/bin/sh
# Builds a clone of this checkout as an ordinary user (${RAGY_CI_USER:-ragyinta-ci}, made when
# missing) and runs all of its tests as that user: a test that needs root, or reads what only
# root may read, fails here. Run by root after scripts/test.sh, whose packages it uses; run by
# anyone else it has nothing to add, since scripts/test.sh already ran as an ordinary user.
set -eu
cd "$(dirname "$0")/.."
user=${RAGY_CI_USER:-ragyinta-ci}
if [ "$(id -u)" -ne 0 ]; then
  echo "as-user: skipped: already an ordinary user ($(id -un)), whom scripts/test.sh tested"
  exit 0
fi
id "$user" >/dev/null 2>&1 || useradd -m -s /bin/sh "$user"
home=$(getent passwd "$user" | cut -d: -f6)
# One run at a time; what a run that was killed left behind goes first.
exec 9>"$home/.ragyinta-ci.lock"
flock 9
rm -rf "$home"/ragyinta-ci.*
work=$(mktemp -d "$home/ragyinta-ci.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
git clone -q --no-hardlinks . "$work/tree"
chown -R "$user:" "$work"
jobs=${RAGY_JOBS:-$(nproc 2>/dev/null || echo 2)}
echo "as-user: the tests of $(git rev-parse --short HEAD) as $user"
# The machine's environment stays (its certificates for the package registries, say), less what
# names root's own folders.
runuser -u "$user" -- env -u XDG_RUNTIME_DIR -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME \
  -u RAGY_WEB_TOOLS HOME="$home" USER="$user" LOGNAME="$user" RAGY_JOBS="$jobs" sh -euc '
    cd "$1/tree"
    sh scripts/install-deps.sh test
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAGY_WERROR=ON -DRAGY_BENCH=OFF >/dev/null
    cmake --build build -j "$2" >build/build.log 2>&1 || { tail -n 60 build/build.log; exit 1; }
    ctest --test-dir build --output-on-failure -j "$2"
  ' as-user "$work" "$jobs"
