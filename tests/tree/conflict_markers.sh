#!/bin/sh
# Fails when a tracked file holds the lines a merge leaves where it could not join two sides:
# such a file once reached the manual page and the README. Skipped (77) outside a git checkout,
# as in an unpacked source archive.
# usage: conflict_markers.sh TOP
cd "$1" || exit 1
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "skipped: not a git checkout"; exit 77; }
if git grep -n -I -E '^(<<<<<<<|>>>>>>>) |^=======$'; then
  echo "a merge was committed with its conflicts unresolved"
  exit 1
fi
echo "no conflict markers"
