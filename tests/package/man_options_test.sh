#!/bin/sh
# Every option that --help lists has its paragraph in the manual page, and the manual page
# describes no option that --help does not list, each with the same argument.
# usage: man_options_test.sh RAGYINTA MANPAGE
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$1" --help | sed -n 's/^ *\(-h, \)\{0,1\}\(--[a-z-]*\)\( [A-Z]*\)\{0,1\} .*/\2\3/p' | sed 's/ $//' | sort >"$work/help"
# The manual's option paragraphs: a .TP line, then .B or .BI with the option (troff's \- for -).
awk '/^\.TP/ { getline; print }' "$2" | sed 's/\\-/-/g' |
  sed -n 's/^\.BI\{0,1\}R\{0,1\} \(--[a-z-]*\)\( "\{0,1\} *\([A-Z]*\)"\{0,1\}\)\{0,1\}.*/\1 \3/p' |
  sed 's/ $//' | sort >"$work/man"
# The one paragraph that holds three: -h, --help, --version.
awk '/^\.TP/ { getline; print }' "$2" | sed 's/\\-/-/g' | grep -o -- '--[a-z-]*' | sort -u >"$work/all"
for option in --help --version; do
  grep -qx -- "$option" "$work/all" && { grep -qx -- "$option" "$work/man" || echo "$option" >>"$work/man"; }
done
sort -o "$work/man" "$work/man"
[ -s "$work/help" ] || { echo "FAIL --help lists no options"; exit 1; }
if ! cmp -s "$work/help" "$work/man"; then
  echo "FAIL the manual page and --help differ (< --help, > manual):"
  diff "$work/help" "$work/man" || true
  exit 1
fi
echo "ok   the manual page describes the $(wc -l <"$work/help") options of --help, with their arguments"
