#!/usr/bin/env bash
# What sound costs, side by side in one run on a private Xvfb with openbox and
# a private PulseAudio with a null sink: the clock's CPU with sound off, with
# sound on (ticking), and with sound on but no server; the server's CPU while
# it plays the clock's ticking, and while paplay plays the same PBC0.wav over
# and over (a new paplay each time, and one continuous pacat stream).
# Usage: bench/sound_usage.sh path/to/tokivu [seconds per figure]
set -euo pipefail
tokivu=$(realpath "$1")
seconds=${2:-20}
tick_wave=$(realpath "$(dirname "$0")/../resources/PBC0.wav")
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  pulseaudio --kill 2>/dev/null || true
  sleep 0.3
  rm -rf "$tmp"
}
trap cleanup EXIT

for n in $(seq 200 249); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
export DISPLAY=":$n"
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

export PULSE_RUNTIME_PATH="$tmp/pulse" XDG_RUNTIME_DIR="$tmp/xdg"
unset PULSE_SERVER
mkdir -p "$PULSE_RUNTIME_PATH" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
start_pulse() {
  pulseaudio -D --system=false --exit-idle-time=-1 -n \
    --load="module-null-sink sink_name=bench_sink" --load=module-native-protocol-unix >/dev/null 2>&1
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink bench_sink
}
server_pid() { cat "$PULSE_RUNTIME_PATH/pid"; }

# CPU time of process $1 in clock ticks, all its threads.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Measures processes $@ over $seconds; prints each one's CPU in % of one core.
measure() {
  local before=() after=() p i
  for p in "$@"; do before+=("$(cpu_ticks "$p")"); done
  sleep "$seconds"
  for p in "$@"; do after+=("$(cpu_ticks "$p")"); done
  for i in "${!before[@]}"; do
    python3 -c "print('%.2f' % (100 * (${after[$i]} - ${before[$i]}) / $(getconf CLK_TCK) / $seconds))"
  done | tr '\n' ' '
}

clock=""
start_clock() {  # $1: 0 or 1 for sound
  mkdir -p "$tmp/clock"
  cp "$tokivu" "$tmp/clock/tokivu"
  printf '[Tokivu]\nsound=%s\n' "$1" >"$tmp/clock/Tokivu.ini"
  (cd "$tmp/clock" && exec ./tokivu >/dev/null 2>&1) &
  clock=$!
  pids+=("$clock")
  sleep 3  # past start-up
}
stop_clock() {
  kill "$clock" 2>/dev/null || true
  wait "$clock" 2>/dev/null || true
  sleep 1
}

start_pulse
echo "sound over ${seconds} s per figure, CPU in % of one core:"

start_clock 0
read -r off_clock off_server <<<"$(measure "$clock" "$(server_pid)")"
stop_clock
echo "  sound off:                 tokivu ${off_clock}  server ${off_server}"

start_clock 1
read -r on_clock on_server <<<"$(measure "$clock" "$(server_pid)")"
stop_clock
echo "  sound on, ticking:         tokivu ${on_clock}  server ${on_server}"

(while true; do paplay "$tick_wave" || sleep 0.5; done) >/dev/null 2>&1 &
loop=$!
pids+=("$loop")
sleep 2
read -r paplay_server <<<"$(measure "$(server_pid)")"
kill "$loop" 2>/dev/null || true
wait "$loop" 2>/dev/null || true
echo "  paplay PBC0.wav in a loop:                 server ${paplay_server}"

# The same samples as one endless stream, PBC0's data chunk repeated.
python3 - "$tick_wave" <<'EOF' | pacat --format=u8 --rate=22050 --channels=1 >/dev/null 2>&1 &
import struct, sys
d = open(sys.argv[1], 'rb').read()
i = d.index(b'data')
pcm = d[i + 8:i + 8 + struct.unpack('<I', d[i + 4:i + 8])[0]]
try:
    while True:
        sys.stdout.buffer.write(pcm)
except BrokenPipeError:
    pass
EOF
stream=$!
pids+=("$stream")
sleep 2
read -r pacat_server <<<"$(measure "$(server_pid)")"
kill "$stream" 2>/dev/null || true
echo "  pacat PBC0 as one stream:                  server ${pacat_server}"

pulseaudio --kill
for _ in $(seq 50); do pactl info >/dev/null 2>&1 || break; sleep 0.1; done
start_clock 1
read -r gone_clock <<<"$(measure "$clock")"
stop_clock
echo "  sound on, no server:       tokivu ${gone_clock}"

python3 - "$off_clock" "$on_clock" "$gone_clock" "$on_server" "$paplay_server" <<'EOF'
import sys
off, on, gone, server, paplay = map(float, sys.argv[1:])
print("  sound on costs the clock %+.2f %% (goal: at most +0.15), no server %+.2f %%" % (on - off, gone - off))
if paplay > 0:
    print("  the server plays the ticking at %.2f x its cost for paplay's loop (goal: at most 1.25)" % (server / paplay))
EOF
