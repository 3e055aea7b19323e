#!/bin/sh
# .reuse/dep5 names the tree's files by their kind, so that a file of no kind it lists fails
# reuse lint: in a copy of the tree the lint passes, and fails, naming each, once files of an
# unknown kind are added. Skipped (77) without reuse.
# usage: reuse_by_kind.sh TOP
set -eu
command -v reuse >/dev/null 2>&1 || { echo "skipped: no reuse (apt-get install reuse)"; exit 77; }
cd "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard
else
  find . \( -path ./.git -o -path './build*' -o -path ./dist \) -prune -o -type f -print0
fi | tar --null -T - --ignore-failed-read -cf - | { mkdir "$work/tree" && tar -xf - -C "$work/tree"; }
cd "$work/tree"
log=$work/lint.log
if ! reuse lint >"$log" 2>&1; then
  cat "$log"
  echo "FAIL reuse lint fails on the tree as it is"
  exit 1
fi
echo "ok   reuse lint passes on the tree"
failed=0
for junk in junk.xyz tests/notes.txt src/platform/stray.bin data/ragyinta.xcf; do
  mkdir -p "$(dirname "$junk")"
  echo "a file of no listed kind" >"$junk"
  if reuse lint >"$log" 2>&1 || ! grep -qE "^\* (.*/)?$junk\$" "$log"; then
    cat "$log"
    echo "FAIL reuse lint does not name $junk, a file of no listed kind"
    failed=1
  else
    echo "ok   reuse lint names $junk"
  fi
  rm "$junk"
done
exit $failed
