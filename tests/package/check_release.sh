#!/bin/sh
# Checks a release folder as scripts/release.sh writes it: the checksums, the web edition's
# archive, the Debian package's fields and files, lintian (no errors, no warnings), the desktop
# entry and the metainfo as they are packaged, and then the install test (install_test.sh).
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

# The folder holds the three artefacts and nothing else, and the sums are theirs.
want=$(printf '%s\n' SHA256SUMS "ragyinta_${version}_${arch}.deb" "$web" | sort)
[ "$(cd "$dist" && ls -A | sort)" = "$want" ] && ok "the three artefacts" ||
  bad "$dist should hold exactly: $(echo $want)"
[ "$(cut -d' ' -f3- "$dist/SHA256SUMS" | sort)" = "$(printf '%s\n' "ragyinta_${version}_${arch}.deb" "$web" | sort)" ] &&
  (cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS) && ok "SHA256SUMS" ||
  bad "SHA256SUMS does not sum up the package and the archive"

# The web edition: one folder named for the version, owned by root, files readable by all and
# executable by none, with the page in it.
if tar -tvzf "$dist/$web" --numeric-owner >"$work/web.list"; then
  awk -v top="ragyinta-web-$version/" '
    $2 != "0/0" { print "owned by " $2 ": " $6; bad = 1 }
    $1 !~ /^(drwxr-xr-x|-rw-r--r--)$/ { print "mode " $1 ": " $6; bad = 1 }
    index($6, top) != 1 || $6 ~ /(^|\/)\.\.(\/|$)/ { print "outside " top ": " $6; bad = 1 }
    END { exit bad }' "$work/web.list" >"$work/web.bad" && grep -q " ragyinta-web-$version/index.html$" "$work/web.list" &&
    grep -q " ragyinta-web-$version/screenshot.png$" "$work/web.list" &&
    ok "$web: one folder, owned by root, with index.html and the metainfo's screenshot.png" || bad "$web: $(cat "$work/web.bad")"
else
  bad "$web is not a tar.gz"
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
  usr/share/doc/ragyinta/NOT-BUGS.md.gz; do
  grep -q " \./$path$" "$work/deb.list" || { bad "the package has no /$path"; placed=0; }
done
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$work/deb.list" || { bad "files not owned by root"; placed=0; }
[ $placed -eq 0 ] || ok "the package's files are in place, owned by root"

# What the software centres and the menus read, as packaged.
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/ragyinta.desktop" && ok "desktop-file-validate" ||
  bad "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/io.github.ragyinta.metainfo.xml" \
  >"$work/appstream.log" 2>&1 && ok "appstreamcli validate --no-net" || { cat "$work/appstream.log"; bad "appstreamcli validate"; }

# lintian fails on errors and warnings; the tags left (information, pedantic) are shown.
if lintian --fail-on error,warning --display-info --pedantic "$deb" >"$work/lintian.log" 2>&1; then
  ok "lintian: no errors, no warnings"
else
  bad "lintian"
fi
grep -E '^[EWIPX]: ' "$work/lintian.log" || true

sh "$here/install_test.sh" "$deb" || failed=1
exit $failed
