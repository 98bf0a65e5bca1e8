# Weston, the reference Wayland compositor, with the clock straight on
# Wayland. Weston ignores the window's shape and its stay-above state by
# design, so neither is checked under it.

# On Wayland a client is not told where its window is: the saved place stays.
case_101_a_pure_wayland_session_keeps_the_saved_place() {
  local socket="tokivu-e2e-headless-$$" group i
  setsid weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >"$E2E_TMP/weston-headless.log" 2>&1 &
  group=$!
  for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
  CLOCK_DIR="$E2E_TMP/wayland"
  mkdir -p "$CLOCK_DIR"
  cp "$TOKIVU" "$CLOCK_DIR/tokivu"
  printf '[Tokivu]\nsound=0\nx_=300\ny_=200\n' >"$CLOCK_DIR/Tokivu.ini"
  (cd "$CLOCK_DIR" && exec env -u DISPLAY WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland \
    "$CLOCK_DIR/tokivu" >"$CLOCK_DIR/out.log" 2>&1) &
  CLOCK_PID=$!
  # Long enough for the window to be shown and for a save after a move the
  # toolkit reports, then the desktop's stop signal: the end saves too.
  for i in $(seq 30); do kill -0 "$CLOCK_PID" 2>/dev/null || break; sleep 0.1; done
  sleep 2
  local ran=0
  kill -0 "$CLOCK_PID" 2>/dev/null && ran=1
  stop_clock || true
  kill -- "-$group" 2>/dev/null || true
  [ $ran = 1 ] || fail "the clock did not run on Wayland: $(cat "$CLOCK_DIR/out.log")" || return 1
  note "saved: $(tr '\n' ' ' <"$CLOCK_DIR/Tokivu.ini")"
  grep -qx "color=-1" "$CLOCK_DIR/Tokivu.ini" || fail "the clock saved nothing at the end"
  grep -qx "x_=300" "$CLOCK_DIR/Tokivu.ini" && grep -qx "y_=200" "$CLOCK_DIR/Tokivu.ini" ||
    fail "the saved place was overwritten"
}

# Weston moves an XWayland window without telling it (no ConfigureNotify):
# the place saved at the end is the one the display shows, asked of it
# before the toolkit lets the window go.
case_97_the_place_saved_under_weston_is_the_one_on_screen() {
  start_own_xvfb || return 1
  start_compositor_on_display weston || { stop_own_display; return 1; }
  local group=$STARTED_PID result=0
  start_clock weston-drag "$QUIET_SETTINGS" || result=1
  if [ $result = 0 ]; then
    read -r x0 y0 < <(window_pos)
    read -r x1 y1 < <(drag_window_by 80 48)
    note "moved from $x0,$y0 to $x1,$y1"
    [ "$x1,$y1" != "$x0,$y0" ] || fail "the drag did not move the window" || result=1
    stop_clock || result=1
    note "saved: $(tr '\n' ' ' <"$CLOCK_DIR/Tokivu.ini")"
    grep -qx "x_=$x1" "$CLOCK_DIR/Tokivu.ini" && grep -qx "y_=$y1" "$CLOCK_DIR/Tokivu.ini" ||
      fail "the place on screen was not saved" || result=1
  fi
  kill -- "-$group" 2>/dev/null || true
  unset SCREEN_DISPLAY XAUTHORITY
  stop_own_display
  return $result
}
