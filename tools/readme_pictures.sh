#!/usr/bin/env bash
# Writes the README's pictures with the frame tool: the clock as it looks in
# a few states, and the control panel; and the sixteen scenes' home views at
# 1:1, as the window shows them at the first tick with nothing drawn over
# them. Usage: tools/readme_pictures.sh build/tokivu-frame
set -euo pipefail
frame=$(realpath "$1")
cd "$(dirname "$0")/../docs"
"$frame" --scene 2 --time 10:08:30 --seed 3 --color -1 --ticks 40 --out frame-scene2.png
"$frame" --scene 6 --time 21:47:12 --color 0 --countdown 14:52 --out frame-scene6.png
"$frame" --scene 14 --time 06:30:45 --color 8 --out frame-scene14.png
"$frame" --scene 9 --pan 120,40 --time 15:15:00 --color 1 --ana 1 --dig 0 --out frame-scene9.png
"$frame" --panel --out frame-panel.png
# Cut to the window's hexagon, side by side, twice the size.
for f in frame-scene2.png frame-scene6.png frame-scene14.png frame-scene9.png frame-panel.png; do
  convert "$f" \( -size 189x163 xc:none -fill white \
    -draw "polygon 47,0 142,0 189,81 141,163 48,163 0,81" \) -compose DstIn -composite "$f"
done
montage frame-scene2.png frame-scene6.png frame-scene14.png frame-scene9.png frame-panel.png \
  -tile 5x1 -geometry +6+6 -background none -filter point -resize 200% frames.png
rm frame-scene2.png frame-scene6.png frame-scene14.png frame-scene9.png frame-panel.png

for n in $(seq 1 16); do
  "$frame" --scene "$n" --ana 0 --dig 0 --out "home-$n.png"
done
montage $(for n in $(seq 1 16); do echo "home-$n.png"; done) \
  -tile 4x4 -geometry +4+4 -background '#333333' home-views.png
rm home-*[0-9].png
