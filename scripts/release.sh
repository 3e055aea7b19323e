#!/bin/sh
# Builds a release of this checkout in a clean tree, with the release build type, and writes
# into dist/: the Debian package ragyinta_VERSION_ARCH.deb (xz), its debug symbols as
# ragyinta-dbgsym_VERSION_ARCH.deb, the web edition's static site as
# ragyinta-web-VERSION.tar.gz, the source of the released commit as ragyinta-VERSION.tar.gz,
# and SHA256SUMS. Two runs from one commit give the same bytes: every time stamp is
# SOURCE_DATE_EPOCH (by default the commit's date), archives list their files in name order,
# owned by root, and the binaries hold no build folder.
#
# The build's source is the checkout's files as git sees them (committed, changed and new, but
# not ignored), copied into the clean tree; the source archive is the commit alone, with
# SOURCE-STAMP: the commit, its date, the release's Maintainer and the sums of its files. In an
# unpacked source archive, which has no git, the release is made from the files SOURCE-STAMP
# lists, with its date and Maintainer, and gives the same bytes as the release it came from.
# Settings:
#   RAGY_MAINTAINER    the package's Maintainer and the changelog's signature, "Name <address>"
#                      (default: the author of the released commit, or SOURCE-STAMP's)
#   RAGY_HOMEPAGE_URL  where the game is published, ending in / (required); the package's
#                      Homepage, and the software centres' home page and screenshot.png there
#   RAGY_RELEASE_TREE  the clean tree, emptied first (default build-release)
#   RAGY_DIST_DIR      where the artefacts go (default dist)
#   RAGY_RELEASE_JOBS  parallel build jobs (default: RAGY_JOBS, else the processors; at most 6)
# Both folders must lie inside the checkout. An address under a name that never resolves
# (such as .example) is refused: no release names an address that reaches nobody.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd -P)

fail() {
  echo "release.sh: $*" >&2
  exit 1
}

# A folder inside the checkout that holds none of its files, as an absolute path: the script
# empties it, so nothing else is ever accepted.
inside() {
  case $1 in
    /*) path=$1 ;;
    *) path=$top/$1 ;;
  esac
  case $path/ in
    */../*) fail "name the folder $1 without .." ;;
    */.git/*) fail "$1 is git's own folder" ;;
    "$top"/?*) ;;
    *) fail "$1 is not a folder inside the checkout $top" ;;
  esac
  mkdir -p "$path" || fail "cannot make the folder $1"
  path=$(cd "$path" && pwd -P)
  case $path/ in
    */.git/*) fail "$1 is git's own folder" ;;
    "$top"/?*) ;;
    *) fail "$1 is not a folder inside the checkout $top" ;;
  esac
  if [ -n "$from_git" ]; then
    known=$(git ls-files -- "$path" | head -n 1)
  else
    known=$(stamped_files | awk -v under="${path#"$top"/}/" 'index($0, under) == 1 { print; exit }')
  fi
  [ -z "$known" ] || fail "$1 holds files of the checkout (such as $known); name a folder of its own"
  printf '%s\n' "$path"
}

# The files of an unpacked source archive, as its SOURCE-STAMP lists them.
stamped_files() {
  sed -n 's/^[0-9a-f]\{64\}  //p' SOURCE-STAMP
}
stamped() {
  sed -n "s/^$1 //p" SOURCE-STAMP | head -n 1
}

if [ -e .git ]; then
  from_git=yes
  command -v git >/dev/null || fail "git is missing: install it (apt-get install git); the release is made from git's view of the checkout"
  git rev-parse --git-dir >/dev/null 2>&1 || fail "this is not a git checkout"
elif [ -f SOURCE-STAMP ]; then
  from_git=
  [ -n "$(stamped commit)" ] && [ -n "$(stamped_files | head -n 1)" ] ||
    fail "SOURCE-STAMP names no commit or no files: it is not the stamp of a released source"
  # Only files inside this folder: a damaged stamp must not bring any other file in.
  ! stamped_files | grep -qE '^/|(^|/)\.\.(/|$)' || fail "SOURCE-STAMP lists a file outside this folder"
else
  fail "this is neither a git checkout nor an unpacked source archive of a release (it has no SOURCE-STAMP)"
fi
tree=$(inside "${RAGY_RELEASE_TREE:-build-release}")
dist=$(inside "${RAGY_DIST_DIR:-dist}")
case $dist/ in "$tree"/*) fail "the dist folder must not lie inside the release tree" ;; esac
case $tree/ in "$dist"/*) fail "the release tree must not lie inside the dist folder" ;; esac
jobs=${RAGY_RELEASE_JOBS:-${RAGY_JOBS:-$(nproc 2>/dev/null || echo 2)}}
case $jobs in '' | *[!0-9]*) fail "RAGY_RELEASE_JOBS must be a number" ;; esac
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le 6 ] || jobs=6

# The addresses the release names: checked before anything is built or emptied.
[ -f scripts/reserved-names.sh ] || fail "scripts/reserved-names.sh is missing"
. ./scripts/reserved-names.sh
if [ -n "${RAGY_MAINTAINER:-}" ]; then
  maintainer=$RAGY_MAINTAINER
  from="RAGY_MAINTAINER"
else
  if [ -n "$from_git" ]; then
    maintainer=$(git log -1 --format='%an <%ae>' 2>/dev/null) ||
      fail "the checkout has no commit to take the Maintainer from: set RAGY_MAINTAINER=\"Name <address>\""
  else
    maintainer=$(stamped maintainer)
    [ -n "$maintainer" ] || fail "SOURCE-STAMP names no Maintainer: set RAGY_MAINTAINER=\"Name <address>\""
  fi
  from="the commit's author"
  [ -n "$from_git" ] || from="the Maintainer of SOURCE-STAMP"
fi
case $maintainer in
  *'
'*) fail "$from is more than one line" ;;
esac
printf '%s\n' "$maintainer" | grep -Eq '^[^<>@;"\\]*[^<>@;"\\ ] <[^<>@; ]+@[^<>@; ]+>$' ||
  fail "$from \"$maintainer\" is not \"Name <address>\"; set RAGY_MAINTAINER to one"
host=${maintainer##*@}
host=${host%>}
! reserved_host "$host" ||
  fail "$from \"$maintainer\" has an address under $host, a name that never resolves: set RAGY_MAINTAINER=\"Name <address>\" to one that reaches the maintainer"
homepage=${RAGY_HOMEPAGE_URL:-}
# Debian 13's appstreamcli refuses a listing without a home page (url-homepage-missing), and the
# listing's screenshot is published there: a release is made for a home page or not at all.
[ -n "$homepage" ] ||
  fail "RAGY_HOMEPAGE_URL is not set: a release names the home page it is published on (https://HOST/PATH/), where the software centres' listing, which needs one, finds its screenshot.png"
if [ -n "$homepage" ]; then
  printf '%s\n' "$homepage" | grep -Eq '^https?://[A-Za-z0-9.-]+(:[0-9]+)?(/[^]"'"'"'<>&\\ []*)?/$' ||
    fail "RAGY_HOMEPAGE_URL \"$homepage\" is not an http(s) address ending in /"
  host=${homepage#*://}
  host=${host%%/*}
  host=${host%%:*}
  ! reserved_host "$host" || fail "RAGY_HOMEPAGE_URL \"$homepage\" is under $host, a name that never resolves"
fi
sh scripts/install-deps.sh release

if [ -n "$from_git" ]; then
  SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
else
  SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(stamped date)}
fi
case $SOURCE_DATE_EPOCH in '' | *[!0-9]*) fail "SOURCE_DATE_EPOCH must be a number of seconds" ;; esac
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C.UTF-8
umask 022
if [ -n "$from_git" ]; then
  if [ -n "$(git status --porcelain)" ]; then
    echo "release.sh: note: the checkout has changes or new files that are not committed; they are built too, but the source archive holds the commit alone" >&2
  fi
elif ! grep -E '^[0-9a-f]{64}  ' SOURCE-STAMP | sha256sum --check --quiet --strict >/dev/null 2>&1; then
  echo "release.sh: note: files differ from the sums in SOURCE-STAMP, or are gone; they are built and archived as they are now" >&2
fi

# A failed release leaves no dist folder at all, never a part of one.
rm -rf "$tree" "$dist"
mkdir -p "$tree/src" "$tree/out"
# Files that git still lists but that were deleted are left out (tar names them). Each step
# writes a file, so that a failure of any of them stops the release.
if [ -n "$from_git" ]; then
  git ls-files -z --cached --others --exclude-standard >"$tree/files" || fail "git could not list the files"
else
  stamped_files | tr '\n' '\0' >"$tree/files" || fail "could not list the files of SOURCE-STAMP"
fi
tar --null -T "$tree/files" --ignore-failed-read -cf "$tree/src.tar" || fail "could not pack the source"
tar -xf "$tree/src.tar" -C "$tree/src" || fail "could not copy the source into $tree/src"
rm -f "$tree/files" "$tree/src.tar"
[ -f "$tree/src/CMakeLists.txt" ] || fail "could not copy the source into $tree/src"

# The program and its packages, with Debian's hardening flags and -g: CPack strips the program
# and puts its debug symbols into the -dbgsym package.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
CXXFLAGS="$cxxflags" LDFLAGS="$ldflags" cmake -S "$tree/src" -B "$tree/native" -DCMAKE_BUILD_TYPE=Release \
  -DRAGY_TESTS=OFF -DRAGY_BENCH=OFF -DRAGY_DEBIAN_LAYOUT=ON -DRAGY_PACKAGE_MAINTAINER="$maintainer" \
  -DRAGY_HOMEPAGE_URL="$homepage" >"$tree/native.log" 2>&1 ||
  { cat "$tree/native.log"; fail "configuring the release build failed"; }
cmake --build "$tree/native" -j "$jobs" >>"$tree/native.log" 2>&1 ||
  { tail -n 40 "$tree/native.log"; fail "the release build failed; its log is $tree/native.log"; }
(cd "$tree/native" && cpack -G DEB) >>"$tree/native.log" 2>&1 ||
  { tail -n 40 "$tree/native.log"; fail "cpack failed; its log is $tree/native.log"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$tree/native/CMakeCache.txt")
[ -n "$version" ] || fail "the version is not in $tree/native/CMakeCache.txt"
set -- "$tree"/native/package/ragyinta_"$version"_*.deb
[ -f "$1" ] && [ $# -eq 1 ] || fail "cpack made no single ragyinta_${version}_ARCH.deb"
cp "$1" "$tree/out/"
deb=$(basename "$1")
arch=${deb##*_}
arch=${arch%.deb}
# The debug symbols that CPack split off the program: its .ddeb lists them in its md5sums under
# the build folder's path and lacks the documentation link, so they are packed anew as
# Debian's own -dbgsym packages are, named .deb as Debian's archive names them.
debug=ragyinta-dbgsym_${version}_$arch.deb
ddeb=$tree/native/package/ragyinta-dbgsym_${version}_$arch.ddeb
[ -f "$ddeb" ] || fail "cpack made no ragyinta-dbgsym_${version}_$arch.ddeb"
dbg=$tree/dbgsym
mkdir -p "$dbg/DEBIAN" "$dbg/usr/share/doc"
dpkg-deb -x "$ddeb" "$dbg" && dpkg-deb -e "$ddeb" "$tree/ddeb-control" || fail "could not unpack $ddeb"
ids=$(sed -n 's/^Build-Ids: //p' "$tree/ddeb-control/control")
[ -n "$ids" ] || fail "$ddeb names no Build-Ids"
ln -s ragyinta "$dbg/usr/share/doc/ragyinta-dbgsym"
find "$dbg/usr" -type d -exec chmod 0755 {} + && find "$dbg/usr" -type f -exec chmod 0644 {} + ||
  fail "could not set the modes of the debug symbols"
(cd "$dbg" && find usr -type f | LC_ALL=C sort | xargs md5sum >DEBIAN/md5sums) || fail "could not sum the debug symbols"
# Installed-Size as dpkg-gencontrol counts it: each file in whole KiB, every other entry as one.
size=$(cd "$dbg" && find usr \( -type f -printf '%s\n' \) -o -printf '0\n' |
  awk '{ total += $1 > 0 ? int(($1 + 1023) / 1024) : 1 } END { print total }')
cat >"$dbg/DEBIAN/control" <<CONTROL
Package: ragyinta-dbgsym
Source: ragyinta
Version: $version
Auto-Built-Package: debug-symbols
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $size
Depends: ragyinta (= $version)
Section: debug
Priority: optional
Description: debug symbols for ragyinta
Build-Ids: $ids
CONTROL
chmod 0644 "$dbg/DEBIAN/control" "$dbg/DEBIAN/md5sums"
find "$dbg" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + || fail "could not date the debug symbols"
dpkg-deb --root-owner-group -Zxz --build "$dbg" "$tree/out/$debug" >/dev/null || fail "could not pack $debug"

# The software centres' screenshot, which the metainfo finds on the home page: the game's own
# snapshot of a board being played, at 1280x800 (each pixel 4x4, as software centres show
# pictures of that size and more), published with the web site.
"$tree/native/src/ragyinta" --headless --script "$tree/src/data/screenshot.script" --drive "$tree/shot/drive" \
  --snapshots "$tree/shot" >"$tree/shot.log" 2>&1 && [ -f "$tree/shot/screenshot.txt" ] ||
  { cat "$tree/shot.log"; fail "the screenshot's script did not play to its end"; }
"$tree/native/data/enlarge_snapshot" "$tree/shot/screenshot.txt" 4 "$tree/shot/screenshot-1280x800.png" ||
  fail "could not enlarge the screenshot"

# The web edition: its own script builds the static site, which goes into a tar.gz.
[ -f "$tree/src/scripts/build-web.sh" ] || fail "scripts/build-web.sh is missing: the web edition cannot be built"
# It runs at the top of the clean tree, so that it builds that tree whatever folder it starts in.
(cd "$tree/src" && env -u CXXFLAGS -u LDFLAGS RAGY_JOBS="$jobs" RAGY_WEB_BUILD_DIR="$tree/web" RAGY_WEB_BUILD_TYPE=MinSizeRel \
  RAGY_WEB_MINIFY=required sh scripts/build-web.sh) >"$tree/web.log" 2>&1 ||
  { tail -n 40 "$tree/web.log"; fail "scripts/build-web.sh failed; its log is $tree/web.log"; }
[ -f "$tree/web/site/index.html" ] || fail "scripts/build-web.sh made no site/index.html"
[ ! -e "$tree/web/site/screenshot.png" ] || fail "the web site has a screenshot.png of its own"
cp "$tree/shot/screenshot-1280x800.png" "$tree/web/site/screenshot.png"
# A static host serves files and runs none (the toolchain marks the .wasm executable).
find "$tree/web/site" -type d -exec chmod 0755 {} + && find "$tree/web/site" -type f -exec chmod 0644 {} + ||
  fail "could not set the modes of the web site's files"
web=ragyinta-web-$version
tar --format=gnu --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
  --transform="s,^site,$web," -C "$tree/web" -cf "$tree/$web.tar" site ||
  fail "could not pack the web site"
gzip -9n <"$tree/$web.tar" >"$tree/out/$web.tar.gz" || fail "could not compress the web site's archive"

# The source of the released commit in one folder named for the version, with SOURCE-STAMP, so
# that a release can be made of it without git.
source=ragyinta-$version
sh "$top/scripts/source-archive.sh" "$tree/source" "$source" "$maintainer" >"$tree/source.log" 2>&1 ||
  { cat "$tree/source.log"; fail "could not make the source archive"; }
mv "$tree/source/$source.tar" "$tree/$source.tar"
gzip -9n <"$tree/$source.tar" >"$tree/out/$source.tar.gz" || fail "could not compress the source archive"

(cd "$tree/out" && sha256sum -- "$deb" "$debug" "$source.tar.gz" "$web.tar.gz" >SHA256SUMS)
mv "$tree/out" "$dist"
echo "release $version (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH) in $dist:"
(cd "$dist" && ls -l -- *)
