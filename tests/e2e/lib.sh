# Shared steps of the end-to-end cases: a real X server with a window
# manager, a real sound server, the clock run from a temporary folder, and
# screenshots. Sourced by tests/e2e/run; every case is a function of its own.

E2E_TMP=$(mktemp -d /tmp/tokivu-e2e.XXXXXX)
E2E_PIDS=()
ROOT_COLOR="#20a040"   # what lies beneath the clock

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  pulseaudio --kill 2>/dev/null || true
  wait 2>/dev/null || true
  chmod -R u+w "$E2E_TMP" 2>/dev/null  # a case may leave read-only folders
  rm -rf "$E2E_TMP"
}

fail() { echo "FAIL: $*" >&2; return 1; }
note() { echo "  $*"; }

# A free display number from $1 to $2, Xvfb on it with any further
# arguments; sets DISPLAY and STARTED_PID.
xvfb_on_free_display() {
  local n first=$1 last=$2
  shift 2
  for n in $(seq "$first" "$last"); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
  export DISPLAY=":$n"
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp "$@" >"$E2E_TMP/xvfb-$n.log" 2>&1 &
  STARTED_PID=$!
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb $* did not start"
}

# openbox managing DISPLAY, the root painted after it; sets STARTED_PID.
openbox_with_root() {
  openbox >"$E2E_TMP/openbox-${DISPLAY#:}.log" 2>&1 &
  STARTED_PID=$!
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  sleep 0.3
  paint_root
}

# The shared display: Xvfb, openbox managing it, the root painted.
start_x() {
  local started=0
  xvfb_on_free_display 90 140 && started=1
  E2E_PIDS+=("$STARTED_PID")
  [ $started = 1 ] || return 1
  openbox_with_root
  E2E_PIDS+=("$STARTED_PID")
}

# A solid root picture (after openbox, which clears the root), so that a
# see-through corner is easy to tell.
paint_root() {
  [ -e "$E2E_TMP/root.png" ] || convert -size 1024x768 "xc:$ROOT_COLOR" "$E2E_TMP/root.png"
  display -window root "$E2E_TMP/root.png" 2>/dev/null || true
}

# A display of a case's own beside the shared one, for server settings the
# other cases must not see: Xvfb with the given extra arguments on a free
# number, then (start_own_openbox) openbox. stop_own_display returns to the
# shared display.
OWN_DISPLAY_PIDS=()
SHARED_DISPLAY=""
start_own_xvfb() {
  local started=0
  SHARED_DISPLAY=$DISPLAY
  xvfb_on_free_display 190 239 "$@" && started=1
  OWN_DISPLAY_PIDS+=("$STARTED_PID")
  [ $started = 1 ]
}
start_own_openbox() {
  openbox_with_root
  OWN_DISPLAY_PIDS+=("$STARTED_PID")
}
stop_own_display() {
  local pid
  for pid in "${OWN_DISPLAY_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  OWN_DISPLAY_PIDS=()
  [ -z "$SHARED_DISPLAY" ] || export DISPLAY=$SHARED_DISPLAY
}

# A private PulseAudio with a null sink; the clock plays into it.
start_pulse() {
  export PULSE_RUNTIME_PATH="$E2E_TMP/pulse"
  export XDG_RUNTIME_DIR="$E2E_TMP/xdg"
  mkdir -p "$PULSE_RUNTIME_PATH" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  pulseaudio -D --system=false --exit-idle-time=-1 -n \
    --load="module-null-sink sink_name=tokivu_sink" \
    --load=module-native-protocol-unix >"$E2E_TMP/pulse.log" 2>&1 || fail "pulseaudio did not start" || return 1
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink tokivu_sink
}

# Copies the clock into a fresh folder (its settings live beside it) and
# starts it there. $1: folder name; optional $2: settings text.
CLOCK_DIR=""
CLOCK_PID=""
CLOCK_WID=""
start_clock() {
  CLOCK_DIR="$E2E_TMP/$1"
  mkdir -p "$CLOCK_DIR"
  cp "$TOKIVU" "$CLOCK_DIR/tokivu"
  [ -n "${2:-}" ] && printf '%s' "$2" >"$CLOCK_DIR/Tokivu.ini"
  run_clock
}

# Starts $CLOCK_DIR/tokivu and waits for its window; any arguments go before
# it (say, to run it as another user).
run_clock() {
  # By full path, so that the runner can find and end it whatever happens.
  (cd "$CLOCK_DIR" && exec "$@" "$CLOCK_DIR/tokivu" >"$CLOCK_DIR/out.log" 2>&1) &
  CLOCK_PID=$!
  E2E_PIDS+=("$CLOCK_PID")
  wait_for_window || fail "the clock window did not appear" || return 1
}

# Waits for the clock's window to show and sets CLOCK_WID; fails after 30 s.
wait_for_window() {
  CLOCK_WID=""
  # Generous: a loaded machine may take a while to start a Qt program.
  for _ in $(seq 300); do
    CLOCK_WID=$(xdotool search --onlyvisible --name "PUVELIchan Clock" 2>/dev/null | head -1 || true)
    [ -n "$CLOCK_WID" ] && break
    sleep 0.1
  done
  [ -n "$CLOCK_WID" ] || return 1
  sleep 1
}

# Stops the clock the way the desktop does (SIGTERM) and waits for it.
stop_clock() {
  kill -TERM "$CLOCK_PID" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$CLOCK_PID" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$CLOCK_PID" 2>/dev/null || fail "the clock did not end" || return 1
}

wait_clock_exit() {
  for _ in $(seq 50); do kill -0 "$CLOCK_PID" 2>/dev/null || return 0; sleep 0.1; done
  fail "the clock did not end"
}

# The window's top-left corner on the screen: "X Y".
window_pos() {
  xwininfo -id "$CLOCK_WID" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'
}

# Drags the window by dx dy with a real left button, in eight steps, grabbed
# at window point $3 $4 (default: near its top middle); prints where it lands.
drag_window_by() {
  local x0 y0 i gx=${3:-94} gy=${4:-40}
  read -r x0 y0 < <(window_pos)
  xdotool mousemove $((x0 + gx)) $((y0 + gy))
  sleep 0.2
  xdotool mousedown 1
  for i in $(seq 1 8); do
    sleep 0.06
    xdotool mousemove $((x0 + gx + $1 * i / 8)) $((y0 + gy + $2 * i / 8))
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.4
  window_pos
}

screenshot() { import -window root "$1" 2>/dev/null; }

# The pixel of a PNG at x y, as "R,G,B".
pixel() { python3 "$E2E_DIR/img.py" pixel "$1" "$2" "$3"; }

# Clicks with a real press and release, a short pause between them.
click_at() {  # window-relative x y, button
  local pos x y
  pos=$(window_pos); x=${pos% *}; y=${pos#* }
  xdotool mousemove $((x + $1)) $((y + $2))
  sleep 0.15
  xdotool mousedown "$3"
  sleep 0.12
  xdotool mouseup "$3"
  sleep 0.3
}

key() {
  xdotool windowactivate --sync "$CLOCK_WID" 2>/dev/null || xdotool windowfocus "$CLOCK_WID"
  xdotool key --delay 120 "$@"
  sleep 0.3
}
