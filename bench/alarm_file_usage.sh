#!/usr/bin/env bash
# The alarm's start and memory with the built-in alarm, a small Tokivu.wav
# and the largest allowed, side by side (bench/alarm_file_bench.cpp), on a
# private PulseAudio with a null sink.
# Usage: bench/alarm_file_usage.sh path/to/tokivu-alarm-bench
set -euo pipefail
bench=$(realpath "$1")
tmp=$(mktemp -d)
trap 'pulseaudio --kill 2>/dev/null || true; sleep 0.3; rm -rf "$tmp"' EXIT
export PULSE_RUNTIME_PATH="$tmp/pulse" XDG_RUNTIME_DIR="$tmp/xdg"
unset PULSE_SERVER
mkdir -p "$PULSE_RUNTIME_PATH" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
pulseaudio -D --system=false --exit-idle-time=-1 -n \
  --load="module-null-sink sink_name=bench_sink" --load=module-native-protocol-unix >/dev/null 2>&1
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
echo "== the alarm's start: a timer ticking every 80 ms asks for it"
"$bench"
