#!/bin/sh
# Checks a release folder as scripts/release.sh writes it: the checksums; the web edition's
# archive and the source archive; the Debian package's fields and files, its licence, the
# debug package beside it, lintian (no errors, no warnings) on both; the desktop entry and
# metainfo as they are packaged; that no released file names an address under .example or
# the example domains; and then the install test (install_test.sh).
# usage: check_release.sh DIST     (the install test runs dpkg with sudo unless this is root)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dist=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
ok() { echo "ok   release: $*"; }
bad() {
  echo "FAIL release: $*"
  failed=1
}

set -- "$dist"/ragyinta_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "FAIL release: $dist holds no single ragyinta_*.deb"; exit 1; }
deb=$1
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
web=ragyinta-web-$version.tar.gz
source=ragyinta-$version.tar.gz
dbgsym=ragyinta-dbgsym_${version}_$arch.deb

# The folder holds the artefacts and nothing else, and the sums are theirs.
artefacts=$(printf '%s\n' "ragyinta_${version}_${arch}.deb" "$dbgsym" "$web" "$source" | sort)
want=$(printf '%s\n' SHA256SUMS $artefacts | sort)
[ "$(cd "$dist" && ls -A | sort)" = "$want" ] && ok "the artefacts: $(echo $artefacts)" ||
  bad "$dist should hold exactly: $(echo $want)"
[ "$(cut -d' ' -f3- "$dist/SHA256SUMS" | sort)" = "$artefacts" ] &&
  (cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS) && ok "SHA256SUMS" ||
  bad "SHA256SUMS does not sum up the packages and the archives"

# The web edition: one folder named for the version, owned by root, files readable by all and
# executable by none, with the page in it and the software centres' screenshot at 1280x800.
if tar -tvzf "$dist/$web" --numeric-owner >"$work/web.list"; then
  awk -v top="ragyinta-web-$version/" '
    $2 != "0/0" { print "owned by " $2 ": " $6; bad = 1 }
    $1 !~ /^(drwxr-xr-x|-rw-r--r--)$/ { print "mode " $1 ": " $6; bad = 1 }
    index($6, top) != 1 || $6 ~ /(^|\/)\.\.(\/|$)/ { print "outside " top ": " $6; bad = 1 }
    END { exit bad }' "$work/web.list" >"$work/web.bad" && grep -q " ragyinta-web-$version/index.html$" "$work/web.list" &&
    grep -q " ragyinta-web-$version/screenshot.png$" "$work/web.list" &&
    ok "$web: one folder, owned by root, with index.html and the metainfo's screenshot.png" || bad "$web: $(cat "$work/web.bad")"
  mkdir "$work/web"
  tar -xzf "$dist/$web" -C "$work/web"
  case $(file -b "$work/web/ragyinta-web-$version/screenshot.png") in
    "PNG image data, 1280 x 800,"*) ok "screenshot.png is 1280x800" ;;
    *) bad "screenshot.png is not a 1280x800 PNG: $(file -b "$work/web/ragyinta-web-$version/screenshot.png")" ;;
  esac
  notices=$work/web/ragyinta-web-$version/licences.txt
  if [ -f "$notices" ] && grep -qF "==== ragyinta (LICENSE) ====" "$notices" && grep -qF "==== libc++ (" "$notices" &&
    grep -qF "==== libc++abi (" "$notices" && grep -qF "==== musl (COPYRIGHT) ====" "$notices"; then
    ok "licences.txt: the game's licence and those of emscripten's runtime, libc++, libc++abi and musl"
  else
    bad "the web archive has no licences.txt with the game's, libc++'s, libc++abi's and musl's licences"
  fi
else
  bad "$web is not a tar.gz"
fi

# The source: the released commit in one folder named for the version, with the licence and
# its REUSE annotations, and SOURCE-STAMP, whose sums its files match; where this checker runs
# in the checkout, every file of that commit and no other.
if tar -tzf "$dist/$source" >"$work/source.list"; then
  top=ragyinta-$version/
  if grep -qv "^$top" "$work/source.list"; then
    bad "$source has files outside $top: $(grep -v "^$top" "$work/source.list" | head -n 3 | tr '\n' ' ')"
  elif ! grep -qx "${top}LICENSE" "$work/source.list" || ! grep -qx "${top}LICENSES/MIT.txt" "$work/source.list" ||
    ! grep -qx "${top}.reuse/dep5" "$work/source.list" || ! grep -qx "${top}CMakeLists.txt" "$work/source.list"; then
    bad "$source lacks LICENSE, LICENSES/MIT.txt, .reuse/dep5 or CMakeLists.txt"
  else
    ok "$source: one folder $top, with the licence and the build"
  fi
  mkdir "$work/source"
  tar -xzf "$dist/$source" -C "$work/source"
  stamp=$work/source/${top}SOURCE-STAMP
  commit=$(sed -n 's/^commit //p' "$stamp" 2>/dev/null | head -n 1)
  (cd "$work/source/$top" && grep -E '^[0-9a-f]{64}  ' SOURCE-STAMP | sha256sum --check --strict --quiet) &&
    [ "$(grep -cE '^[0-9a-f]{64}  ' "$stamp")" -eq "$(grep -vc "SOURCE-STAMP$" "$work/source.list")" ] &&
    grep -qx "date $(stat -c %Y "$work/source/${top}CMakeLists.txt")" "$stamp" &&
    ok "SOURCE-STAMP: the sums of every file, and the date of the archive's files" ||
    bad "SOURCE-STAMP does not sum up the source's files, or does not name the date of the archive's files"
  checkout=$(cd "$here/../.." && pwd)
  if [ -z "$commit" ]; then
    bad "$source has no SOURCE-STAMP that names its commit"
  elif [ -e "$checkout/.git" ] && git -C "$checkout" cat-file -e "$commit^{commit}" 2>/dev/null; then
    { git -C "$checkout" ls-tree -r --name-only "$commit"; echo SOURCE-STAMP; } | sed "s,^,$top," | LC_ALL=C sort >"$work/commit.list"
    grep -v '/$' "$work/source.list" | LC_ALL=C sort >"$work/source.files"
    cmp -s "$work/commit.list" "$work/source.files" && ok "$source holds the files of commit $commit" ||
      bad "$source does not hold the files of commit $commit: $(diff "$work/commit.list" "$work/source.files" | head -n 4 | tr '\n' ' ')"
  else
    ok "$source is commit $commit (not in this checkout, so its files are not compared)"
  fi
else
  bad "$source is not a tar.gz"
fi

# The package's fields; the dependencies come from dpkg-shlibdeps, so they name versions.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ragyinta ] && [ "$(field Section)" = games ] && ok "Package ragyinta, Section games" ||
  bad "Package \"$(field Package)\", Section \"$(field Section)\""
case $(field Depends) in
  *"libc6 (>= "*libsdl2-2.0-0*) ok "Depends: $(field Depends)" ;;
  *) bad "Depends \"$(field Depends)\" is not what dpkg-shlibdeps finds" ;;
esac
[ "$(field Version)" = "$version" ] && [ "$(basename "$deb")" = "ragyinta_${version}_${arch}.deb" ] ||
  bad "the file name $(basename "$deb") is not ragyinta_VERSION_ARCH.deb"

# Where a Debian game puts its files, all owned by root.
dpkg-deb -c "$deb" >"$work/deb.list"
placed=1
icons=
for size in 16 32 48 64 128 256; do icons="$icons usr/share/icons/hicolor/${size}x$size/apps/ragyinta.png"; done
for path in usr/games/ragyinta usr/share/applications/ragyinta.desktop \
  usr/share/metainfo/io.github.ragyinta.metainfo.xml $icons usr/share/man/man6/ragyinta.6.gz \
  usr/share/doc/ragyinta/copyright usr/share/doc/ragyinta/changelog.gz usr/share/doc/ragyinta/README.md.gz \
  usr/share/doc/ragyinta/NOT-BUGS.md.gz usr/share/icons/hicolor/scalable/apps/ragyinta.svg; do
  grep -q " \./$path$" "$work/deb.list" || { bad "the package has no /$path"; placed=0; }
done
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$work/deb.list" || { bad "files not owned by root"; placed=0; }
[ $placed -eq 0 ] || ok "the package's files are in place, owned by root"

# Both packages are compressed with xz, as Debian's own are.
for package in "$deb" "$dist/$dbgsym"; do
  ar t "$package" | grep -qx data.tar.xz && ok "$(basename "$package"): data.tar.xz" ||
    bad "$(basename "$package") is not compressed with xz: $(ar t "$package" | tr '\n' ' ')"
done

# The licence: MIT for the game's own files in the copyright file, with its text, and in the
# metainfo for the game and for the metainfo itself.
dpkg-deb -x "$deb" "$work/root"
copyright=$work/root/usr/share/doc/ragyinta/copyright
awk '/^Files: \*$/ { files = 1; next } files && /^License: / { print $2; exit } /^$/ { files = 0 }' "$copyright" \
  >"$work/licence"
[ "$(cat "$work/licence")" = MIT ] && grep -q '^ Permission is hereby granted, free of charge' "$copyright" &&
  grep -q '^ THE SOFTWARE IS PROVIDED "AS IS"' "$copyright" && ok "copyright: Files: * under the MIT licence, with its text" ||
  bad "copyright: Files: * is not under License: MIT with the licence's text"
metainfo=$work/root/usr/share/metainfo/io.github.ragyinta.metainfo.xml
grep -q '<project_license>MIT</project_license>' "$metainfo" && grep -q '<metadata_license>MIT</metadata_license>' "$metainfo" &&
  ok "metainfo: project_license MIT, metadata_license MIT" || bad "metainfo: the licences are not MIT"
grep -q '<developer>' "$metainfo" && grep -q '<content_rating type="oars-1.1"/>' "$metainfo" &&
  ok "metainfo: a developer and a content rating" || bad "metainfo: no <developer> or no oars-1.1 content rating"

# The home page and the screenshot on it appear only with a home page, and then agree.
homepage=$(dpkg-deb -f "$deb" Homepage)
if [ -z "$homepage" ]; then
  ! grep -q '<url \|<screenshot' "$metainfo" && ok "no home page, so the metainfo names none and no screenshot" ||
    bad "the package has no Homepage, but the metainfo names an address: $(grep '<url \|<image' "$metainfo")"
else
  grep -qF "<url type=\"homepage\">$homepage</url>" "$metainfo" &&
    grep -qF ">${homepage}screenshot.png</image>" "$metainfo" && ok "the home page $homepage and its screenshot.png" ||
    bad "the metainfo does not name the Homepage $homepage and ${homepage}screenshot.png"
fi

# The debug package: Debian's -dbgsym form, holding the debug symbols of the program by its
# build ID, while the program itself is stripped and points at them.
dfield() { dpkg-deb -f "$dist/$dbgsym" "$1"; }
build_id=$(readelf -n "$work/root/usr/games/ragyinta" | sed -n 's/^ *Build ID: //p')
debugfile=usr/lib/debug/.build-id/$(echo "$build_id" | cut -c1-2)/$(echo "$build_id" | cut -c3-).debug
[ "$(dfield Package)" = ragyinta-dbgsym ] && [ "$(dfield Section)" = debug ] &&
  [ "$(dfield Depends)" = "ragyinta (= $version)" ] && [ "$(dfield Auto-Built-Package)" = debug-symbols ] &&
  [ -n "$build_id" ] && [ "$(dfield Build-Ids)" = "$build_id" ] && ok "$dbgsym: the fields of a -dbgsym package, Build-Ids $build_id" ||
  bad "$dbgsym: Package \"$(dfield Package)\", Section \"$(dfield Section)\", Depends \"$(dfield Depends)\", Build-Ids \"$(dfield Build-Ids)\" (the program's is \"$build_id\")"
dpkg-deb -x "$dist/$dbgsym" "$work/dbgsym"
if [ -f "$work/dbgsym/$debugfile" ] && readelf -S "$work/dbgsym/$debugfile" 2>/dev/null | grep -q ' \.debug_info ' &&
  readelf -S "$work/root/usr/games/ragyinta" | grep -q ' \.gnu_debuglink ' &&
  ! readelf -S "$work/root/usr/games/ragyinta" | grep -q ' \.debug_info ' &&
  file -b "$work/root/usr/games/ragyinta" | grep -q ', stripped'; then
  ok "/$debugfile holds the debug information; the program is stripped and links to it"
else
  bad "no debug information in /$debugfile, or the program is not stripped and linked to it"
fi

# The tests' scripted gamepad is built only with the tests: the released program has none.
if grep -q RAGY_TEST_GAMEPAD_FD "$work/root/usr/games/ragyinta"; then
  bad "the released program reads RAGY_TEST_GAMEPAD_FD, the tests' gamepad"
else
  ok "the released program has no test gamepad"
fi

# No released file names an address that reaches nobody: the packages' files (compressed ones
# read whole), their fields, and the web site. The source archive is the tree, whose tests
# name such addresses on purpose, and is left out.
mkdir "$work/scan"
for package in "$deb" "$dist/$dbgsym"; do
  name=$(basename "$package")
  dpkg-deb -R "$package" "$work/scan/$name"
done
find "$work/scan" -name "*.gz" -type f -exec gzip -d {} + || bad "could not read the compressed files of the packages"
cp -R "$work/web" "$work/scan/web" 2>/dev/null || true
named=$(grep -r -a -l -i -E '\.example([^a-z0-9-]|$)|(^|[^a-z0-9-])example\.(com|net|org)([^a-z0-9-]|$)' "$work/scan" |
  sed "s,^$work/scan/,," || true)
[ -z "$named" ] && ok "no released file names .example or an example domain" ||
  bad "released files name .example or an example domain: $(echo $named)"

# What the software centres and the menus read, as packaged.
desktop-file-validate "$work/root/usr/share/applications/ragyinta.desktop" && ok "desktop-file-validate" ||
  bad "desktop-file-validate"
grep -q '^Keywords\[hu\]=' "$work/root/usr/share/applications/ragyinta.desktop" && ok "the desktop entry has Hungarian keywords" ||
  bad "the desktop entry has no Keywords[hu]"
appstreamcli validate --no-net --pedantic "$metainfo" \
  >"$work/appstream.log" 2>&1 && ok "appstreamcli validate --no-net --pedantic" || { cat "$work/appstream.log"; bad "appstreamcli validate"; }

# lintian fails on errors and warnings; the tags left (information, pedantic) are shown. The
# two packages go in together, as one source's, so that the debug package's documentation link
# to the game's folder can be checked.
if lintian --fail-on error,warning --display-info --pedantic "$deb" "$dist/$dbgsym" >"$work/lintian.log" 2>&1; then
  ok "lintian $(basename "$deb") $dbgsym: no errors, no warnings"
else
  bad "lintian"
fi
grep -E '^[EWIPX]: ' "$work/lintian.log" || true

sh "$here/install_test.sh" "$deb" "$dist/$dbgsym" || failed=1
exit $failed
