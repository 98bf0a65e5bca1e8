# The window: shape, stacking, first frames, dragging, scene keys, closing.

ROOT_RGB="32,160,64"
QUIET_SETTINGS=$'[Tokivu]\nsound=0\nanaMode=0\ndigMode=0\n'

case_10_window_shape_and_first_frames() {
  start_clock shape "$QUIET_SETTINGS"
  screenshot "$E2E_TMP/shape.png"
  read -r wx wy < <(window_pos)
  note "window at $wx,$wy"
  [ "$wx" = 5 ] && [ "$wy" = 7 ] || fail "the window is not at the default place 5,7"
  # The corners outside the hexagon show what lies beneath.
  for xy in "1 1" "187 1" "1 161" "187 161" "20 10"; do
    set -- $xy
    [ "$(pixel "$E2E_TMP/shape.png" $((wx + $1)) $((wy + $2)))" = "$ROOT_RGB" ] \
      || fail "corner $1,$2 is not see-through"
  done
  # Inside: scene 1, somewhere on its glide from x 360 to x 130 at y 210.
  read -r x share < <(python3 "$E2E_DIR/img.py" find-view "$E2E_TMP/shape.png" "$wx" "$wy" "$RESOURCES/X1.bmp" 210 130 360)
  note "scene 1 view at x $x, $share of the pixels equal"
  python3 -c "import sys; sys.exit(0 if $share >= 0.99 else 1)" || fail "the window does not show scene 1"
  xprop -id "$CLOCK_WID" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "not kept above other windows"
  # A right click in a corner outside the hexagon goes to what lies beneath
  # (the desktop's menu), not to the clock: no panel opens.
  click_at 4 4 3
  # A click on the desktop closes its menu; Escape would close the clock's panel too.
  xdotool mousemove 900 700 click 1
  sleep 0.3
  screenshot "$E2E_TMP/corner-click.png"
  share=$(python3 "$E2E_DIR/img.py" match "$E2E_TMP/corner-click.png" "$wx" "$wy" "$RESOURCES/Z.bmp" 0 0)
  python3 -c "import sys; sys.exit(0 if $share < 0.5 else 1)" || fail "a click outside the hexagon opened the panel"
  stop_clock
}

case_20_left_drag_moves_and_the_position_is_saved() {
  start_clock drag "$QUIET_SETTINGS"
  read -r x0 y0 < <(window_pos)
  read -r x1 y1 < <(drag_window_by 80 48)
  note "moved from $x0,$y0 to $x1,$y1"
  [ "$x1" = $((x0 + 80)) ] && [ "$y1" = $((y0 + 48)) ] || fail "the window did not follow the pointer"
  stop_clock
  grep -qx "x_=$x1" "$CLOCK_DIR/Tokivu.ini" && grep -qx "y_=$y1" "$CLOCK_DIR/Tokivu.ini" \
    || fail "the new position was not saved: $(cat "$CLOCK_DIR/Tokivu.ini")"
}

# A left tap the clock handles only after its release (the clock held up by a
# busy machine): the window stays put instead of following the pointer.
case_21_a_tap_handled_after_its_release_moves_nothing() {
  start_clock late_tap "$QUIET_SETTINGS"
  local x0 y0 x1 y1 i
  read -r x0 y0 < <(window_pos)
  xdotool mousemove $((x0 + 94)) $((y0 + 81))
  sleep 0.2
  kill -STOP "$CLOCK_PID"
  xdotool mousedown 1 mouseup 1
  kill -CONT "$CLOCK_PID"
  sleep 0.5
  for i in 1 2 3 4 5; do
    xdotool mousemove $((x0 + 94 + 30 * i)) $((y0 + 81 + 20 * i))
    sleep 0.1
  done
  sleep 0.5
  read -r x1 y1 < <(window_pos)
  note "at $x0,$y0 before, $x1,$y1 after the pointer moved away"
  [ "$x1 $y1" = "$x0 $y0" ] || fail "the window followed the pointer after the tap"
  stop_clock
}

case_30_scene_keys() {
  start_clock keys "$QUIET_SETTINGS"
  read -r wx wy < <(window_pos)
  key BackSpace            # scene 1 -> 16, whose home is also at y 210
  screenshot "$E2E_TMP/keys.png"
  read -r x share < <(python3 "$E2E_DIR/img.py" find-view "$E2E_TMP/keys.png" "$wx" "$wy" "$RESOURCES/X16.bmp" 210 130 360)
  note "after Backspace: scene 16 at x $x, $share equal"
  python3 -c "import sys; sys.exit(0 if $share >= 0.99 else 1)" || fail "Backspace did not show scene 16"
  key Return               # back to scene 1
  screenshot "$E2E_TMP/keys2.png"
  read -r x share < <(python3 "$E2E_DIR/img.py" find-view "$E2E_TMP/keys2.png" "$wx" "$wy" "$RESOURCES/X1.bmp" 210 130 360)
  note "after Enter: scene 1 at x $x, $share equal"
  python3 -c "import sys; sys.exit(0 if $share >= 0.99 else 1)" || fail "Enter did not show scene 1"
  stop_clock
}
