#!/bin/sh
# Plays every script of this folder headless and compares each snapshot it writes, byte for
# byte, with the stored one in expected/ (a picture that is not the same bytes must show the
# same pixels). RAGY_UPDATE_GOLDEN=1 stores the new snapshots instead
# (look at their .png files before committing them).
# usage: check_golden.sh RAGYINTA, or a command with its first words (node .../ragyinta.js)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# Snapshots are made as any new file is, under the umask: read by everyone here, not only by
# root, who reads any file.
umask 022
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for script in "$here"/*.script; do
  name=$(basename "$script" .script)
  mkdir -p "$work/$name"
  status=0
  "$@" --headless --script "$script" --drive "$work/$name/drive" --snapshots "$work/$name/shots" \
    >"$work/$name/out" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL $name: exit status $status"; cat "$work/$name/out"; failed=1; continue
  fi
  for shot in "$work/$name/shots"/*.txt; do
    stored="$here/expected/$name/$(basename "$shot")"
    if [ "${RAGY_UPDATE_GOLDEN:-0}" = 1 ]; then
      mkdir -p "$(dirname "$stored")"
      cp "$shot" "$stored"
      cp "${shot%.txt}.png" "${stored%.txt}.png"
    elif ! cmp -s "$shot" "$stored"; then
      echo "FAIL $name: $(basename "$shot") differs from the stored snapshot"
      diff "$stored" "$shot" | head -n 20 || true
      failed=1
    else
      echo "ok   $name: $(basename "$shot")"
    fi
    for made in "$shot" "${shot%.txt}.png"; do
      mode=$(stat -c %a "$made")
      [ "$mode" = 644 ] || { echo "FAIL $name: $(basename "$made") has mode $mode, not 644"; failed=1; }
    done
    # The picture: the same bytes, or (from a build whose PNG compressor differs, as node's
    # does) the same pixels.
    png=${shot%.txt}.png stored_png=${stored%.txt}.png
    if [ "${RAGY_UPDATE_GOLDEN:-0}" = 1 ] || [ ! -f "$stored_png" ]; then
      :
    elif cmp -s "$png" "$stored_png"; then
      echo "ok   $name: $(basename "$png")"
    elif ! command -v compare >/dev/null 2>&1; then
      echo "FAIL $name: $(basename "$png") differs in its bytes, and ImageMagick's compare is missing"
      failed=1
    elif compare -metric AE "$png" "$stored_png" null: >/dev/null 2>&1; then
      echo "ok   $name: $(basename "$png") (the same pixels)"
    else
      echo "FAIL $name: $(basename "$png") shows other pixels than the stored picture"
      failed=1
    fi
  done
  if [ "${RAGY_UPDATE_GOLDEN:-0}" != 1 ]; then
    for stored in "$here/expected/$name"/*.txt; do
      [ -f "$work/$name/shots/$(basename "$stored")" ] || { echo "FAIL $name: no $(basename "$stored")"; failed=1; }
    done
  fi
  if [ -f "$here/expected/$name/ragy" ]; then
    if [ "${RAGY_UPDATE_GOLDEN:-0}" = 1 ]; then cp "$work/$name/drive/basic/ragy" "$here/expected/$name/ragy"
    elif cmp -s "$work/$name/drive/basic/ragy" "$here/expected/$name/ragy"; then echo "ok   $name: the score file"
    else echo "FAIL $name: the score file differs"; failed=1; fi
  fi
done
exit $failed
