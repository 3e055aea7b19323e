#!/bin/sh
# Builds the source tarball of HEAD as a distribution does: in a Debian 13 (trixie) root made
# by debootstrap, as an ordinary user, without git and without the web's tools, with trixie's
# GCC 14, warnings as errors, for Debian's games layout, and runs its tests there (those whose
# tools the root lacks skip, with their reasons). The root is kept in
# ${RAGY_TRIXIE_ROOT:-/var/cache/ragyinta-ci/trixie} and made again when it is missing, was
# left half made, or was made from another list of packages or another mirror.
# Needs root; skips with a message (status 0) where debootstrap cannot run at all.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
root=${RAGY_TRIXIE_ROOT:-/var/cache/ragyinta-ci/trixie}
suite=trixie
# What the build and its native tests use; the web edition and the browser stay on the host.
# No window manager: trixie's openbox, under load, has left the window that a test opens just
# after it starts unmanaged and unmapped, and the test waits for it with no end; the tests
# under a window manager skip here and run on the host.
PACKAGES="build-essential cmake pkg-config libpng-dev zlib1g-dev libsdl2-dev libncurses-dev console-setup-linux
  libgtest-dev libgmock-dev googletest libbenchmark-dev python3 python3-xlib xvfb xdotool x11-utils
  xauth tmux imagemagick desktop-file-utils appstream groff-base"

skip() {
  echo "trixie: skipped: $*"
  exit 0
}
[ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
if ! command -v debootstrap >/dev/null 2>&1; then
  echo "trixie: no debootstrap: sh scripts/install-deps.sh test installs it" >&2
  exit 1
fi
command -v git >/dev/null 2>&1 && git rev-parse HEAD >/dev/null 2>&1 ||
  skip "no git checkout to make the source tarball from"

# The Debian mirror this machine's apt uses (one-line or deb822 sources), that serves trixie.
mirrors=$(
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) .*/\2/p'
  cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's/^URIs:[[:space:]]*//p' | tr ' ' '\n'
)
mirror=
for m in $mirrors; do
  case $m in *security*) continue ;; esac
  if command -v curl >/dev/null 2>&1; then
    curl -sfI --max-time 20 "$m/dists/$suite/Release" >/dev/null 2>&1 || continue
  fi
  mirror=$m
  break
done
[ -n "$mirror" ] || skip "no mirror of apt's sources serves $suite (no network to the registry?)"

mkdir -p "$(dirname "$root")"
# One run at a time uses the root; a second waits for the first. The lock's descriptor is
# closed for every program started under it, so that none left running holds the lock.
exec 9>"$root.lock"
flock 9

# Whatever is mounted in the root, or in one half made (debootstrap mounts /proc there too):
# this run's own mounts, or those of a run that was killed. The deepest go first.
unmount_all() {
  awk -v a="$root/" -v b="$root.new/" 'index($2, a) == 1 || index($2, b) == 1 { print $2 }' /proc/mounts |
    sort -r | while read -r m; do umount -l "$m" || true; done
}
# Never removes through a mount point, should one still be there.
remove_tree() {
  [ -e "$1" ] || return 0
  rm -rf --one-file-system "$1"
}
unmount_all
remove_tree "$root.new"
stamp="$suite $mirror $(echo $PACKAGES)"
if [ ! -f "$root/.ragy-made-from" ] || [ "$(cat "$root/.ragy-made-from")" != "$stamp" ]; then
  echo "trixie: making the root in $root from $mirror (debootstrap)"
  started=$(date +%s)
  if ! debootstrap --variant=minbase --include="$(echo $PACKAGES | tr ' ' ',')" \
    "$suite" "$root.new" "$mirror" >"$root.log" 2>&1 9>&-; then
    tail -n 30 "$root.log"
    remove_tree "$root.new"
    echo "trixie: debootstrap failed; its log is $root.log"
    exit 1
  fi
  chroot "$root.new" useradd -m -s /bin/sh builder
  echo "$stamp" >"$root.new/.ragy-made-from"
  remove_tree "$root"
  mv "$root.new" "$root"
  echo "trixie: root made in $(($(date +%s) - started)) s"
fi

home=$root/home/builder
cleanup() {
  unmount_all
  remove_tree "$home/work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
remove_tree "$home/work"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"  # the tests that open a terminal of their own
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
rm -rf "$root/tmp/"* "$root/tmp/".[!.]* 2>/dev/null || true

version=$(sed -n 's/^project(ragyinta VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
mkdir -p "$home/work"
git archive --format=tar.gz --prefix="ragyinta-$version/" HEAD >"$home/work/ragyinta-$version.tar.gz"
chroot "$root" chown -R builder:builder /home/builder/work
jobs=${RAGY_JOBS:-$(nproc 2>/dev/null || echo 2)}
echo "trixie: building ragyinta-$version.tar.gz as builder, $(chroot "$root" gcc --version | head -n 1)"
chroot "$root" /usr/sbin/runuser -u builder -- env -i HOME=/home/builder PATH=/usr/bin:/bin LANG=C.UTF-8 \
  sh -euc '
    cd ~/work
    tar -xzf "ragyinta-$1.tar.gz"
    cd "ragyinta-$1"
    ! command -v git >/dev/null 2>&1 || { echo "trixie: git is in the root"; exit 1; }
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAGY_WERROR=ON -DCMAKE_INSTALL_BINDIR=games \
      >/dev/null
    cmake --build build -j "$2"
    ctest --test-dir build --output-on-failure -j "$2"
  ' trixie "$version" "$jobs" 9>&-
