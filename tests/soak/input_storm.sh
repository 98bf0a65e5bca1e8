#!/usr/bin/env bash
# The real clock under a storm of random input (tests/soak/input_storm.py) on
# a private Xvfb with openbox and a private sound server with a null sink.
# Usage: tests/soak/input_storm.sh path/to/tokivu [seconds, default 600] [seed, default 20] [log to replay]
# The event log is left in $STORM_LOG (default: input-storm.log in the current
# folder); replay it with: tests/soak/input_storm.sh path/to/tokivu 0 0 that.log
set -euo pipefail
tokivu=$(realpath "$1")
seconds=${2:-600}
seed=${3:-20}
replay=${4:+$(realpath "$4")}
log=$(realpath -m "${STORM_LOG:-input-storm.log}")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/private_display.sh"
source "$here/../../tools/clock_window.sh"
start_private_display 250 299

export PULSE_RUNTIME_PATH="$tmp/pulse" XDG_RUNTIME_DIR="$tmp/xdg"
mkdir -p "$PULSE_RUNTIME_PATH" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
pulseaudio -D --system=false --exit-idle-time=-1 -n --load="module-null-sink sink_name=storm_sink" \
  --load=module-native-protocol-unix >/dev/null 2>&1
at_exit="pulseaudio --kill 2>/dev/null || true"

cp "$tokivu" "$tmp/tokivu"
# A file of the user's besides the clock's keys: it must survive every save.
printf '; my notes\n[Tokivu]\nsound=1\n[Notes]\nkeep=this\n' >"$tmp/Tokivu.ini"
(cd "$tmp" && exec "$tmp/tokivu" >"$tmp/out.log" 2>&1) &
clock=$!
pids+=("$clock")
wid=$(clock_window_id 30) || { echo "input storm: the clock's window did not appear"; exit 1; }

args=(--pid "$clock" --window "$wid" --ini "$tmp/Tokivu.ini" --seconds "$seconds" --seed "$seed" --log "$log")
[ -z "$replay" ] || args+=(--replay "$replay")
status=0
python3 "$here/input_storm.py" "${args[@]}" || status=$?
grep -qx "keep=this" "$tmp/Tokivu.ini" || { echo "input storm: the user's lines are gone"; status=1; }
[ "$status" -eq 0 ] || { echo "input storm: event log in $log; the clock said:"; tail -20 "$tmp/out.log"; }
exit "$status"
