#!/bin/sh
# The software centres' screenshot, made as scripts/release.sh makes it: the snapshot of
# data/screenshot.script, enlarged four times by enlarge_snapshot, is 1280x800 and, pixel for
# pixel, the snapshot's own 320x200 PNG enlarged by ImageMagick with no smoothing.
# usage: screenshot_test.sh RAGYINTA ENLARGE_SNAPSHOT SCREENSHOT.script
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$1" --headless --script "$3" --drive "$work/drive" --snapshots "$work" >"$work/log" 2>&1 ||
  { cat "$work/log"; echo "FAIL the screenshot's script did not play to its end"; exit 1; }
"$2" "$work/screenshot.txt" 4 "$work/large.png" || { echo "FAIL enlarge_snapshot"; exit 1; }
size=$(identify -format '%wx%h' "$work/large.png")
[ "$size" = 1280x800 ] || { echo "FAIL the screenshot is $size, not 1280x800"; exit 1; }
convert "$work/screenshot.png" -scale 400% "$work/reference.png"
differ=$(compare -metric AE "$work/reference.png" "$work/large.png" null: 2>&1) || true
[ "$differ" = 0 ] || { echo "FAIL $differ pixels differ from the snapshot enlarged four times"; exit 1; }
# A text screen or a broken file is refused, not drawn.
printf 'mode text\n' >"$work/text.txt"
if "$2" "$work/text.txt" 4 "$work/refused.png" 2>/dev/null || [ -e "$work/refused.png" ]; then
  echo "FAIL enlarge_snapshot took a snapshot of the text screen"
  exit 1
fi
echo "ok   the screenshot is the snapshot at 1280x800, every pixel a 4x4 square"
