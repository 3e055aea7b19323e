#!/bin/sh
# Installs what is needed, builds the program twice with GCC (plain, and with AddressSanitizer
# and UndefinedBehaviorSanitizer) and once with clang, warnings as errors, checks that every
# file includes the standard headers it uses (scripts/check-includes.py), fuzzes the score-file
# reader for a short while and runs every test of the three builds (the web edition's once):
# the plain build's tests build the web edition (into build/web) and play it under node and in
# headless Chromium. Then it makes the release twice, the second time from the first one's
# source archive without git, compares the two byte for byte, and checks the first: lintian,
# the desktop entry and metainfo, and an install test that installs the package (with sudo
# unless this is root: run it on a machine of its own) and removes it.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh test
# Every file of the tree names its copyright and licence (.reuse/dep5, LICENSES/), and one of a
# kind that .reuse/dep5 does not list would not: reuse lint, on the source's files alone (the
# build folders of an unpacked source archive are none of them).
reuse_log=$(mktemp)
sh tests/tree/reuse_by_kind.sh . >"$reuse_log" 2>&1 || { cat "$reuse_log"; rm -f "$reuse_log"; echo "reuse lint failed"; exit 1; }
rm -f "$reuse_log"
jobs=${RAGY_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Every build here makes warnings errors; a user's build does not (RAGY_WERROR).
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAGY_WERROR=ON -DRAGY_TESTS=ON -DRAGY_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DRAGY_WERROR=ON -DRAGY_SANITIZE=ON -DRAGY_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
# The same tree with Debian's clang, and each file with a libc++ that hides what a file uses
# without including it.
cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAGY_WERROR=ON \
  -DRAGY_TESTS=ON -DRAGY_BENCH=ON >/dev/null
cmake --build build-clang -j "$jobs"
status=0
RAGY_JOBS=$jobs python3 scripts/check-includes.py build-libcxx || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit 1
# The fuzzer's log is long: it is shown only when the fuzzer finds something.
if ! sh scripts/fuzz.sh >build/fuzz.log 2>&1; then
  tail -n 60 build/fuzz.log
  echo "the score-file fuzzer failed; its log is build/fuzz.log"
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units)' build/fuzz.log || true
# The tests fetch nothing: where this system lets it take the network away (as root, with
# ip), they run without one but their own loopback, so that a test that reaches out fails.
offline() {
  unshare -n sh -c 'ip link set lo up && exec "$0" "$@"' "$@"
}
if ! offline true 2>/dev/null; then
  echo "test.sh: note: the tests run with the network, as unshare -n is not allowed here"
  offline() { "$@"; }
fi
offline ctest --test-dir build-asan --output-on-failure -j "$jobs"
offline ctest --test-dir build --output-on-failure -j "$jobs"
# The clang build's own tests, but for the web edition's, which the build above ran.
offline ctest --test-dir build-clang --output-on-failure -j "$jobs" -E '^web_'
# The release: made twice, the second time from the source archive of the first, unpacked,
# where no git may run, so that a build folder that reached the binaries shows up as a
# difference, and so does a release of the source archive that is not the release of its
# commit. These releases are checked and thrown away, never passed on: when neither
# RAGY_MAINTAINER nor the commit's author gives an address a release may name (a machine's
# made-up identity under .example, say), they are signed by a stand-in under home.arpa, the
# name kept for a home network's own machines, and without RAGY_HOMEPAGE_URL their home page
# is there too.
. ./scripts/reserved-names.sh
if [ -e .git ]; then
  author=$(git log -1 --format=%ae)
else
  author=$(sed -n 's/^maintainer //p' SOURCE-STAMP | head -n 1)
fi
if [ -z "${RAGY_MAINTAINER:-}" ] && reserved_host "$(printf '%s\n' "$author" | sed 's/.*@//; s/>$//')"; then
  RAGY_MAINTAINER="ragyinta test release <ragyinta-test@home.arpa>"
  export RAGY_MAINTAINER
fi
# A release needs a home page; for these, one on the same stand-in name serves.
if [ -z "${RAGY_HOMEPAGE_URL:-}" ]; then
  RAGY_HOMEPAGE_URL=https://ragyinta.home.arpa/
  export RAGY_HOMEPAGE_URL
fi
RAGY_RELEASE_TREE=build-repro/tree-1 RAGY_DIST_DIR=build-repro/dist-1 sh scripts/release.sh >/dev/null
rm -rf build-repro/unpacked build-repro/no-git
mkdir -p build-repro/unpacked build-repro/no-git
tar -xzf build-repro/dist-1/ragyinta-[0-9]*.tar.gz -C build-repro/unpacked
printf '#!/bin/sh\necho "the release of the source archive ran git $*" >&2\nexit 1\n' >build-repro/no-git/git
chmod 755 build-repro/no-git/git
no_git=$(pwd)/build-repro/no-git
(cd build-repro/unpacked/ragyinta-* && PATH=$no_git:$PATH RAGY_RELEASE_TREE=build-release RAGY_DIST_DIR=dist \
  sh scripts/release.sh >/dev/null)
sh tests/package/compare_releases.sh build-repro/dist-1 build-repro/unpacked/ragyinta-*/dist
sh tests/package/check_release.sh build-repro/dist-1
