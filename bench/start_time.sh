#!/usr/bin/env bash
# Start-up beside a bare Qt window, side by side in one run on a private Xvfb
# with openbox, a private session bus (as a desktop has: without one, every
# Qt program launches a bus at start) and a private PulseAudio with a null
# sink: from the spawn to
# the first frame on the screen (bench/first_frame_timer.cpp), the clock with
# sound on and the bare window (bench/bare_window.cpp) taking turns, which
# one goes first alternating; one start of each first, not counted, fills the
# file cache. Then the clock's memory at rest with sound on.
# Usage: bench/start_time.sh path/to/tokivu path/to/build/bench [runs, default 5] [seconds at rest, default 20]
set -euo pipefail
tokivu=$(realpath "$1")
programs=$(realpath "$2")
runs=${3:-5}
rest=${4:-20}
source "$(dirname "$0")/../tools/private_display.sh"
start_private_display 250 299
source "$(dirname "$0")/private_sound_server.sh"
start_pulse
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
pids+=("$(sed -n 2p <<<"$bus")")
# The timer tells a frame from the root by colour: one that neither window shows much of.
xsetroot -solid '#20a040'

mkdir -p "$tmp/clock"
cp "$tokivu" "$tmp/clock/tokivu"
printf '[Tokivu]\nsound=1\n' >"$tmp/clock/Tokivu.ini"
time_start() {  # bare or clock; prints "<first frame ms> <mapped ms>"
  if [ "$1" = bare ]; then
    "$programs/tokivu-first-frame-timer" -- "$programs/tokivu-bare-window"
  else
    (cd "$tmp/clock" && exec "$programs/tokivu-first-frame-timer" -- ./tokivu 2>/dev/null)
  fi
  sleep 0.5
}

time_start bare >/dev/null
time_start clock >/dev/null
bare=()
clock=()
echo "start to first frame on the screen, ms ($(nproc) cores; first frame / window mapped):"
for round in $(seq "$runs"); do
  if ((round % 2)); then order="bare clock"; else order="clock bare"; fi
  for which in $order; do
    read -r frame mapped < <(time_start "$which")
    if [ "$which" = bare ]; then bare+=("$frame"); else clock+=("$frame"); fi
    printf '  run %d %-5s %7s / %7s\n' "$round" "$which" "$frame" "$mapped"
  done
done
python3 - "${bare[*]}" "${clock[*]}" <<'PY'
import statistics, sys
bare, clock = ([float(v) for v in a.split()] for a in sys.argv[1:])
b, c = statistics.median(bare), statistics.median(clock)
print("  median: bare Qt window %.1f ms, clock %.1f ms: %.2f x (goal: at most 1.25)" % (b, c, c / b))
PY

(cd "$tmp/clock" && exec ./tokivu >/dev/null 2>&1) &
resting=$!
pids+=("$resting")
sleep "$rest"
status() { awk -v k="$1:" '$1 == k {print $2}' "/proc/$resting/status"; }
echo "the clock at rest with sound on, after ${rest} s: $(status VmRSS) kB resident (goal: at most 30720)," \
  "$(status RssAnon) kB own (RssAnon; goal: at most 4096), $(status Threads) threads"
