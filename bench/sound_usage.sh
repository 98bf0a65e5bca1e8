#!/usr/bin/env bash
# What sound costs, side by side in one run on a private Xvfb with openbox and
# a private PulseAudio with a null sink: the clock's CPU with sound off, with
# sound on (ticking), and with sound on but no server; the server's CPU while
# it plays the clock's ticking, and while paplay plays the same PBC0.wav over
# and over (a new paplay each time, and one continuous pacat stream).
# Then how soon a change and a stop are heard, from a recording of the sink
# timed against the clicks that ask for them.
# Usage: bench/sound_usage.sh path/to/tokivu [seconds per figure]
set -euo pipefail
tokivu=$(realpath "$1")
seconds=${2:-20}
tick_wave=$(realpath "$(dirname "$0")/../resources/PBC0.wav")
source "$(dirname "$0")/../tools/private_display.sh"
source "$(dirname "$0")/../tools/clock_window.sh"
start_private_display 200 249
source "$(dirname "$0")/private_sound_server.sh"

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
window=""
start_clock() {  # $1: 0 or 1 for sound
  mkdir -p "$tmp/clock"
  rm -f "$tmp/clock/Tokivu.wav"
  cp "$tokivu" "$tmp/clock/tokivu"
  printf '[Tokivu]\nsound=%s\n' "$1" >"$tmp/clock/Tokivu.ini"
  (cd "$tmp/clock" && exec ./tokivu >/dev/null 2>&1) &
  clock=$!
  pids+=("$clock")
  window=$(clock_window_id 30)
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

# How soon a change and a stop are heard. A recorder timestamps what the
# sink's monitor delivers (at a low latency, so that the monitor follows the
# sink closely); the clicks that ask for them are timed just before xdotool
# releases the button. The clock's stream still holds seconds of sound in the
# server, so only a stream that drops what it holds keeps either one short.
start_pulse
start_clock 1
python3 - "$tmp/clock/Tokivu.wav" <<'EOF'
import math, struct, sys
rate = 44100
frames = b''.join(struct.pack('<hh', v, v) for v in
                  (int(20000 * math.sin(2 * math.pi * 1000 * i / rate)) for i in range(int(rate * 0.4))))
fmt = struct.pack('<HHIIHH', 1, 2, rate, rate * 4, 4, 16)
body = b'WAVE' + b'fmt ' + struct.pack('<I', 16) + fmt + b'data' + struct.pack('<I', len(frames)) + frames
open(sys.argv[1], 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
EOF
python3 - "$tmp/rec.raw" "$tmp/rec.start" <<'EOF' &
import os, signal, subprocess, sys, time
rec = subprocess.Popen(['parec', '--latency-msec=20', '-d', 'bench_sink.monitor', '--format=u8',
                        '--rate=22050', '--channels=1', '--raw'], stdout=subprocess.PIPE)
signal.signal(signal.SIGTERM, lambda *_: (rec.terminate(), sys.exit(0)))
total, start = 0, None
with open(sys.argv[1], 'wb') as out:
    while True:
        chunk = os.read(rec.stdout.fileno(), 4096)
        if not chunk:
            break
        # A sample arrives after it was made: the earliest start any chunk allows.
        total += len(chunk)
        estimate = time.time() - total / 22050
        if start is None or estimate < start:
            start = estimate
            open(sys.argv[2], 'w').write(repr(start))
        out.write(chunk)
EOF
recorder=$!
pids+=("$recorder")
for _ in $(seq 100); do [ "$(stat -c %s "$tmp/rec.raw" 2>/dev/null || echo 0)" -ge 22050 ] && break; sleep 0.05; done
click() {  # window-relative x y; prints the time the release was asked for
  local wx wy
  read -r wx wy < <(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
  xdotool mousemove $((wx + $1)) $((wy + $2))
  sleep 0.15
  xdotool mousedown 3
  sleep 0.12
  date +%s.%N
  xdotool mouseup 3
  sleep 0.4
}
click 40 90 >/dev/null   # the panel
change=$(click 110 113)  # ANALOG: the ticking gives way to a click
sleep 1
click 40 90 >/dev/null
click 116 52 >/dev/null  # the bell: a five-second countdown
sleep 8                  # the alarm rings
stop=$(click 40 90)      # stops it
sleep 1
kill "$recorder"
wait "$recorder" 2>/dev/null || true
stop_clock
python3 - "$tmp/rec.raw" "$(cat "$tmp/rec.start")" "$change" "$stop" <<'EOF'
import sys
d = open(sys.argv[1], 'rb').read()
start, change, stop = map(float, sys.argv[2:])
rate = 22050
loud = [abs(b - 128) >= 40 for b in d]  # the click and the tone; the ticks stay under
at = lambda t: max(0, int((t - start) * rate))
heard = next((i for i in range(at(change), len(d)) if loud[i]), None)
# The tone goes on until the last loud sample of the stretch around the stop.
i = at(stop)
while i < len(d) and any(loud[i:i + rate // 50]):
    i += 1
last = max((k for k in range(max(0, at(stop) - rate), min(i + rate // 50, len(d))) if loud[k]), default=None)
def ms(sample, asked):
    return "not heard" if sample is None else "%.0f ms" % (1000 * (start + sample / rate - asked))
print("  a change (ticking to click) heard after %s, a stop (of the alarm) after %s (goal: 50 ms)" %
      (ms(heard, change), ms(last, stop)))
EOF
