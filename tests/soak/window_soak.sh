#!/usr/bin/env bash
# The real window left running (scenes moving on by themselves) on a private
# Xvfb with openbox, sound off, its memory sampled once a minute: after the
# first minute, resident memory may grow by at most 256 KB.
# Usage: tests/soak/window_soak.sh path/to/tokivu [minutes, default 10]
set -euo pipefail
tokivu=$(realpath "$1")
minutes=${2:-10}
limit_kb=256
source "$(dirname "$0")/../../tools/private_display.sh"
start_private_display 200 249
cp "$tokivu" "$tmp/tokivu"
printf '[Tokivu]\nsound=0\n' >"$tmp/Tokivu.ini"
(cd "$tmp" && exec ./tokivu) &
clock=$!
pids+=("$clock")

status() { awk -v k="$1:" '$1 == k {print $2}' "/proc/$clock/status"; }
echo "tokivu window soak: $minutes minutes, memory in kB each minute"
first=""
for m in $(seq 1 "$minutes"); do
  sleep 60
  kill -0 "$clock" 2>/dev/null || { echo "the clock ended early"; exit 1; }
  rss=$(status VmRSS)
  echo "  minute $m: resident $rss, own (RssAnon) $(status RssAnon)"
  [ -n "$first" ] || first=$rss
done
growth=$((rss - first))
echo "growth after the first minute: $growth kB (limit $limit_kb kB)"
[ "$growth" -le "$limit_kb" ]
