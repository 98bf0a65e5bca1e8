#!/usr/bin/env bash
# Composes frames for a table of states with the frame tool and compares
# their pixels with the recorded fingerprints, so that a change in the code
# that alters what the clock draws is caught.
#   tests/frames/check.sh path/to/tokivu-frame            compare
#   tests/frames/check.sh path/to/tokivu-frame --record   record anew
set -euo pipefail
frame_tool=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
expected="$here/fingerprints.txt"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$tmp"

# name | frame tool arguments
states=(
  "start_glide|--ticks 1"
  "start_glide_40|--ticks 40 --time 23:59:58.500"
  "scene_2_face|--scene 2 --ticks 30 --seed 3"
  "scene_7_noon|--scene 7 --time 12:00:00"
  "scene_13_pan|--scene 13 --pan -60,25 --ticks 8"
  "scene_16_pan_clamped|--scene 16 --pan 900,-900 --ticks 2"
  "color_fixed_each|--scene 4 --color 5 --ticks 3"
  "color_black|--scene 9 --color 9"
  "color_wandering_long|--scene 11 --color -1 --ticks 300 --seed 9"
  "hands_only|--scene 5 --dig 0 --time 03:47:12.250"
  "plain_look|--scene 16 --outline 0 --color 8 --time 18:30:00 --countdown 300:00"
  "readouts_only|--scene 6 --ana 0 --time 18:05:59.999"
  "neither|--scene 8 --ana 0 --dig 0"
  "countdown_running|--scene 3 --countdown 12:34 --ticks 20"
  "countdown_max|--scene 10 --countdown 300:00"
  "countdown_to_alarm|--scene 12 --countdown 0:01 --ticks 40"
  "scene_change_at_limit|--scene 15 --ticks 245 --seed 4"
  "panel|--scene 1 --panel"
)

actual="$tmp/fingerprints.txt"
for entry in "${states[@]}"; do
  name=${entry%%|*}
  read -r -a args <<<"${entry#*|}"
  "$frame_tool" "${args[@]}" --out "$tmp/$name.png"
  echo "$name $(python3 - "$tmp/$name.png" <<'PY'
import hashlib, struct, sys, zlib
# The pixels, not the file: the PNG encoder's settings may change.
data = open(sys.argv[1], 'rb').read()
pos, idat, w = 8, b'', 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR': w, h = struct.unpack('>II', body[:8]); depth, ctype = body[8], body[9]
    if kind == b'IDAT': idat += body
    pos += 12 + n
print(w, h, depth, ctype, hashlib.sha256(zlib.decompress(idat)).hexdigest())
PY
)" >>"$actual"
done

if [ "${2:-}" = "--record" ]; then
  cp "$actual" "$expected"
  echo "recorded ${#states[@]} frames"
  exit 0
fi
if ! diff -u "$expected" "$actual"; then
  echo "FAIL: frames differ from the recorded ones (lines above)" >&2
  exit 1
fi
echo "all ${#states[@]} frames as recorded"
