#!/usr/bin/env bash
# Before/after sheets of every built-in picture that differs from an earlier
# commit: each changed scene at 1:1 side by side, with its changed area at 3x
# below; each changed face set as its four frames at 3x, before over after.
# Usage: tools/art_before_after.sh COMMIT [OUTDIR]   (default docs/before-after)
set -euo pipefail
base=${1:?usage: tools/art_before_after.sh COMMIT [OUTDIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$root/docs/before-after}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
cd "$root"

old() { git show "$base:resources/$1.bmp" >"$tmp/$1-before.bmp"; }
changed() { ! git diff --quiet "$base" -- "resources/$1.bmp"; }
label() { convert "$1" -background '#333333' -fill white -gravity north -splice 0x14 \
  -pointsize 11 -annotate +0+1 "$2" "$1"; }

for n in $(seq 1 16); do
  name=X$n
  changed "$name" || continue
  old "$name"
  before=$tmp/$name-before.bmp after=resources/$name.bmp
  convert "$before" "$tmp/b.png" && convert "$after" "$tmp/a.png"
  label "$tmp/b.png" "$name before" && label "$tmp/a.png" "$name after"
  # The changed area, with a margin, at most 213 x 160 so that 3x fits 640 x 480.
  read -r w h x y < <(convert "$before" "$after" -compose difference -composite -threshold 0 -trim \
    -format '%w %h %X %Y\n' info: | tr -d '+')
  cx=$((x + w / 2)) cy=$((y + h / 2))
  w=$(((w + 16) < 213 ? w + 16 : 213)) h=$(((h + 16) < 160 ? h + 16 : 160))
  x=$((cx - w / 2)) y=$((cy - h / 2))
  x=$((x < 0 ? 0 : x > 640 - w ? 640 - w : x)) y=$((y < 0 ? 0 : y > 480 - h ? 480 - h : y))
  for side in b a; do
    convert "$tmp/$side.png" -crop "${w}x${h}+$x+$((y + 14))" +repage -filter point -resize 300% "$tmp/${side}3.png"
  done
  montage "$tmp/b.png" "$tmp/a.png" "$tmp/b3.png" "$tmp/a3.png" -tile 2x2 -geometry +4+4 \
    -background '#333333' "$out/$name.png"
done

for set in 1 2 3 4 5 6 7; do
  frames=()
  for k in 1 2 3 4; do changed "A$set$k" && frames+=(yes); done
  [ ${#frames[@]} -gt 0 ] || continue
  row=()
  for when in before after; do
    for k in 1 2 3 4; do
      old "A$set$k"
      src=$tmp/A$set$k-before.bmp
      [ "$when" = after ] && src=resources/A$set$k.bmp
      convert "$src" -filter point -resize 300% "$tmp/A$set$k-$when.png"
      label "$tmp/A$set$k-$when.png" "A$set$k $when"
      row+=("$tmp/A$set$k-$when.png")
    done
  done
  montage "${row[@]}" -tile 4x2 -geometry +4+4 -background '#333333' "$out/A$set.png"
done
echo "wrote $(ls "$out" | wc -l) sheets in $out"
