#!/bin/sh
# Compares two release folders byte for byte, file by file; where they differ, it shows what
# differs inside the package or the archive.
# usage: compare_releases.sh DIST1 DIST2
set -eu
a=$1
b=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
[ "$(ls -A "$a")" = "$(ls -A "$b")" ] || { echo "FAIL reproducible: $a and $b hold different files"; failed=1; }
for file in "$a"/*; do
  name=$(basename "$file")
  if cmp -s "$file" "$b/$name"; then
    echo "ok   reproducible: $name"
    continue
  fi
  echo "FAIL reproducible: $name differs between $a and $b"
  failed=1
  case $name in
    *.deb)
      for side in a b; do
        eval "dir=\$$side"
        mkdir -p "$work/$side"
        dpkg-deb -c "$dir/$name" >"$work/$side.list"
        dpkg-deb -x "$dir/$name" "$work/$side"
        dpkg-deb -e "$dir/$name" "$work/$side/DEBIAN"
      done
      diff "$work/a.list" "$work/b.list" | head -n 20 || true
      diff -r "$work/a" "$work/b" | head -n 20 || true
      ;;
    *.tar.gz)
      tar -tvzf "$a/$name" >"$work/a.list"
      tar -tvzf "$b/$name" >"$work/b.list"
      diff "$work/a.list" "$work/b.list" | head -n 20 || true
      ;;
  esac
done
exit $failed
