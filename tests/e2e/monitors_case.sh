# Two monitors side by side: where a saved position brings the window back.

# A display of its own with two RandR monitors: LEFT spans 0..512 and is the
# primary one, RIGHT spans 512..1024. Ends with openbox managing it.
MONITORS_SHARED_DISPLAY=""
MONITORS_PIDS=()
start_two_monitors() {
  local n
  MONITORS_SHARED_DISPLAY=$DISPLAY
  for n in $(seq 190 239); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
  export DISPLAY=":$n"
  # -noreset: the monitors are server state, which the reset at the end of
  # the last client (each xrandr call, before openbox) would drop.
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp -noreset >"$E2E_TMP/xvfb-$n.log" 2>&1 &
  MONITORS_PIDS+=($!)
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start" || return 1
  # LEFT takes the server's only output, so that no whole-screen monitor is
  # left beside the two, and that output is made primary, so that LEFT is the
  # primary screen (the one a single-monitor rule would keep the window on).
  xrandr --setmonitor LEFT 512/135x768/203+0+0 screen >/dev/null
  xrandr --setmonitor RIGHT 512/135x768/203+512+0 none >/dev/null
  xrandr --output screen --primary
  [ "$(xrandr --listmonitors | head -1)" = "Monitors: 2" ] \
    || fail "two monitors were not made: $(xrandr --listmonitors)" || return 1
  openbox >"$E2E_TMP/openbox-$n.log" 2>&1 &
  MONITORS_PIDS+=($!)
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  sleep 0.3
}

stop_two_monitors() {
  local pid
  for pid in "${MONITORS_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  MONITORS_PIDS=()
  export DISPLAY=$MONITORS_SHARED_DISPLAY
}

# Starts the clock with x_ and y_ ($2 $3) on the two monitors and checks that
# the window appears at $4 $5 and that this is the position saved at the end.
# $1: folder name.
check_start_on_two_monitors() {
  local wx wy status=0
  start_two_monitors || { stop_two_monitors; return 1; }
  {
    start_clock "$1" "$QUIET_SETTINGS"$'x_='"$2"$'\ny_='"$3"$'\n' &&
      read -r wx wy < <(window_pos) &&
      note "x_=$2 y_=$3: window at $wx,$wy" &&
      { [ "$wx $wy" = "$4 $5" ] || fail "expected the window at $4,$5"; } &&
      stop_clock &&
      { grep -qx "x_=$4" "$CLOCK_DIR/Tokivu.ini" && grep -qx "y_=$5" "$CLOCK_DIR/Tokivu.ini" ||
        fail "saved another position: $(cat "$CLOCK_DIR/Tokivu.ini")"; }
  } || status=1
  stop_two_monitors
  return $status
}

case_38_two_monitors_keep_a_position_on_the_second() {
  # Reachable on RIGHT only: held to the primary monitor it would be 472.
  check_start_on_two_monitors second 700 300 700 300
}

case_39_two_monitors_pull_a_position_off_both_onto_the_nearest() {
  # Right of RIGHT: onto RIGHT, 40 pixels of the window left on it.
  check_start_on_two_monitors beyond 2000 300 984 300
}
