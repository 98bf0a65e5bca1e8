# Two monitors side by side: where a saved position brings the window back.

# A display of its own with two RandR monitors: LEFT spans 0..512 and is the
# primary one, RIGHT spans 512..1024. Ends with openbox managing it.
start_two_monitors() {
  # -noreset: the monitors are server state, which the reset at the end of
  # the last client (each xrandr call, before openbox) would drop.
  start_own_xvfb -noreset || return 1
  # LEFT takes the server's only output, so that no whole-screen monitor is
  # left beside the two, and that output is made primary, so that LEFT is the
  # primary screen (the one a single-monitor rule would keep the window on).
  xrandr --setmonitor LEFT 512/135x768/203+0+0 screen >/dev/null
  xrandr --setmonitor RIGHT 512/135x768/203+512+0 none >/dev/null
  xrandr --output screen --primary
  [ "$(xrandr --listmonitors | head -1)" = "Monitors: 2" ] \
    || fail "two monitors were not made: $(xrandr --listmonitors)" || return 1
  start_own_openbox
}

# Starts the clock with x_ and y_ ($2 $3) on the two monitors and checks that
# the window appears at $4 $5 and that this is the position saved at the end.
# $1: folder name.
check_start_on_two_monitors() {
  local wx wy status=0
  start_two_monitors || { stop_own_display; return 1; }
  {
    start_clock "$1" "$QUIET_SETTINGS"$'x_='"$2"$'\ny_='"$3"$'\n' &&
      read -r wx wy < <(window_pos) &&
      note "x_=$2 y_=$3: window at $wx,$wy" &&
      { [ "$wx $wy" = "$4 $5" ] || fail "expected the window at $4,$5"; } &&
      stop_clock &&
      { grep -qx "x_=$4" "$CLOCK_DIR/Tokivu.ini" && grep -qx "y_=$5" "$CLOCK_DIR/Tokivu.ini" ||
        fail "saved another position: $(cat "$CLOCK_DIR/Tokivu.ini")"; }
  } || status=1
  stop_own_display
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
