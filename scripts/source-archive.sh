#!/bin/sh
# Writes the source of a release as WORK/NAME.tar (scripts/release.sh compresses it): the files
# of the checkout's last commit, or of an unpacked source archive as its SOURCE-STAMP lists
# them, in one folder NAME, with a new SOURCE-STAMP: the commit, its date, the release's
# MAINTAINER and the sums of the files, from which the release is made again without git. Every file is owned by
# root, dated SOURCE_DATE_EPOCH and has the mode 644, or 755 if it is a program, and they come
# in name order, so that the commit and its unpacked archive give the same bytes.
# usage: SOURCE_DATE_EPOCH=SECONDS source-archive.sh WORK NAME MAINTAINER   (WORK must not exist)
set -eu
fail() {
  echo "source-archive.sh: $*" >&2
  exit 1
}
[ $# -eq 3 ] || fail "usage: SOURCE_DATE_EPOCH=SECONDS source-archive.sh WORK NAME MAINTAINER"
case $3 in '' | *'
'*) fail "the Maintainer must be one line" ;; esac
maintainer=$3
case ${SOURCE_DATE_EPOCH:-} in '' | *[!0-9]*) fail "SOURCE_DATE_EPOCH must be a number of seconds" ;; esac
case $2 in '' | */* | .*) fail "the name $2 is not a folder's name" ;; esac
mkdir "$1" || fail "cannot make $1"
work=$(cd "$1" && pwd -P)
name=$2
cd "$(dirname "$0")/.."
umask 022
export LC_ALL=C
mkdir "$work/$name"
if [ -e .git ]; then
  commit=$(git rev-parse HEAD) || fail "git could not read the commit"
  git archive --format=tar HEAD | tar -xf - -C "$work/$name" || fail "git could not archive the commit"
else
  [ -f SOURCE-STAMP ] || fail "this is neither a git checkout nor an unpacked source archive (no SOURCE-STAMP)"
  commit=$(sed -n 's/^commit //p' SOURCE-STAMP | head -n 1)
  [ -n "$commit" ] || fail "SOURCE-STAMP names no commit"
  # Only files inside this folder: a damaged stamp must not bring any other file in.
  ! sed -n 's/^[0-9a-f]\{64\}  //p' SOURCE-STAMP | grep -qE '^/|(^|/)\.\.(/|$)' ||
    fail "SOURCE-STAMP lists a file outside this folder"
  sed -n 's/^[0-9a-f]\{64\}  //p' SOURCE-STAMP | while IFS= read -r file; do
    [ ! -f "$file" ] || printf '%s\0' "$file"
  done | tar --null -T - -cf - | tar -xf - -C "$work/$name" || fail "could not copy the files of SOURCE-STAMP"
fi
[ ! -e "$work/$name/SOURCE-STAMP" ] || fail "the source holds a SOURCE-STAMP of its own"
(cd "$work/$name" && find . \( -type f -o -type l \) -print | sed 's,^\./,,' | sort) >"$work/files" ||
  fail "could not list the source's files"
# A name with a line break would make another file of the list, and sha256sum writes one with a
# backslash escaped: such names are refused.
[ "$(wc -l <"$work/files")" -eq "$(cd "$work/$name" && find . \( -type f -o -type l \) -print0 | tr -cd '\0' | wc -c)" ] ||
  fail "a file of the source has a line break in its name"
! grep -qF '\' "$work/files" || fail "a file of the source has a backslash in its name: $(grep -F '\' "$work/files" | head -n 1)"
(cd "$work/$name" && {
  echo "# The source of a release of ragyinta, as it was archived: the commit, its date"
  echo "# (SOURCE_DATE_EPOCH), the release's Maintainer and the sums of the files."
  echo "# sh scripts/release.sh makes the same release again from these files, without git."
  echo "commit $commit"
  echo "date $SOURCE_DATE_EPOCH"
  echo "maintainer $maintainer"
  tr '\n' '\0' <"$work/files" | xargs -0 sha256sum --
} >SOURCE-STAMP) || fail "could not write SOURCE-STAMP"
{ cat "$work/files"; echo SOURCE-STAMP; } | sort | sed "s,^,$name/," >"$work/list"
tar --format=gnu --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" --mode=u=rwX,go=rX \
  --no-recursion -C "$work" -T "$work/list" -cf "$work/$name.tar" || fail "could not pack the source archive"
