#!/usr/bin/env bash
# CPU and memory of the running clock over 30 seconds, on a private Xvfb with
# openbox and sound off. Usage: bench/window_usage.sh path/to/tokivu [seconds] [zoom]
set -euo pipefail
tokivu=$(realpath "$1")
seconds=${2:-30}
zoom=${3:-1}
tmp=$(mktemp -d)
trap 'kill $pid 2>/dev/null; sleep 0.3; kill $(jobs -p) 2>/dev/null; rm -rf "$tmp"' EXIT
pid=

for n in $(seq 150 199); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
export DISPLAY=":$n"
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
openbox >/dev/null 2>&1 &
sleep 0.5
cp "$tokivu" "$tmp/tokivu"
printf '[Tokivu]\nsound=0\nzoom=%s\n' "$zoom" >"$tmp/Tokivu.ini"
(cd "$tmp" && exec ./tokivu) &
pid=$!
sleep 3  # past start-up

ticks=$(getconf CLK_TCK)
read -r u0 s0 < <(awk '{print $14, $15}' "/proc/$pid/stat")
sleep "$seconds"
read -r u1 s1 < <(awk '{print $14, $15}' "/proc/$pid/stat")
rss=$(awk '/VmRSS/{print $2}' "/proc/$pid/status")
hwm=$(awk '/VmHWM/{print $2}' "/proc/$pid/status")
cpu=$(python3 -c "print('%.2f' % (100 * (($u1 + $s1) - ($u0 + $s0)) / $ticks / $seconds))")
echo "tokivu at zoom ${zoom} over ${seconds} s: CPU ${cpu} % of one core, memory ${rss} kB resident (peak ${hwm} kB)"
