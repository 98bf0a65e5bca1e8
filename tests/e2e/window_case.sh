# The window: shape, stacking, first frames, dragging, scene keys, closing.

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
    see_through "$E2E_TMP/shape.png" $((wx + $1)) $((wy + $2)) || fail "corner $1,$2 is not see-through"
  done
  # Inside: scene 1, somewhere on its glide from x 360 to x 130 at y 210.
  read -r x share < <(python3 "$E2E_DIR/img.py" find-view "$E2E_TMP/shape.png" "$wx" "$wy" "$RESOURCES/X1.bmp" 210 130 360)
  note "scene 1 view at x $x, $share of the pixels equal"
  python3 -c "import sys; sys.exit(0 if $share >= 0.99 else 1)" || fail "the window does not show scene 1"
  # sway keeps no X11 window above its floating windows.
  [ "$DESKTOP" = sway ] || xprop -id "$CLOCK_WID" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
    fail "not kept above other windows"
  # sway hands a press anywhere in the window's rectangle to its XWayland,
  # which gives one outside the hexagon to the empty X root: nothing to see.
  if [ "$DESKTOP" = sway ]; then
    stop_clock
    return
  fi
  # A right click in a corner outside the hexagon goes to what lies beneath
  # (the desktop's menu), not to the clock: no panel opens.
  click_at 4 4 3
  # A click on the desktop closes its menu; Escape would close the clock's panel too.
  on_screen xdotool mousemove 900 700 click 1
  sleep 0.3
  screenshot "$E2E_TMP/corner-click.png"
  share=$(python3 "$E2E_DIR/img.py" match "$E2E_TMP/corner-click.png" "$wx" "$wy" "$RESOURCES/Z.bmp" 0 0)
  python3 -c "import sys; sys.exit(0 if $share < 0.5 else 1)" || fail "a click outside the hexagon opened the panel"
  stop_clock
}

WINDOW_MANAGER_CASES+=(case_10_window_shape_and_first_frames)

# A window beneath a corner gets the click, on a Wayland desktop too (a
# compositor that reads the window's input shape). sway hands presses in the
# whole rectangle to its XWayland, which gives them to what lies beneath
# among X windows only.
case_11_a_click_in_a_corner_reaches_the_window_beneath() {
  start_clock corner-click "$QUIET_SETTINGS"$'x_=200\ny_=200\n'
  xev -geometry 600x550+0+0 -event button >"$E2E_TMP/beneath.log" 2>&1 &
  local beneath=$! id="" presses
  E2E_PIDS+=("$beneath")
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name '^Event Tester$' 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  sleep 1
  read -r bx by bw bh < <(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
  note "the window beneath at $bx,$by, $bw x $bh"
  [ "$bx" -le 200 ] && [ "$by" -le 200 ] && [ $((bx + bw)) -ge 389 ] && [ $((by + bh)) -ge 363 ] ||
    fail "the window beneath does not cover the clock" || return 1
  click_at 4 4 1
  click_at 184 4 1
  click_at 4 158 1
  sleep 0.5
  kill "$beneath"
  presses=$(grep -c '^ButtonPress' "$E2E_TMP/beneath.log" || true)
  note "the window beneath got $presses of the 3 clicks in the corners"
  [ "$presses" = 3 ] || fail "a click in a corner did not reach the window beneath"
  stop_clock
}
WINDOW_MANAGER_CASES+=(case_11_a_click_in_a_corner_reaches_the_window_beneath)

case_15_stays_above_a_window_raised_over_it() {
  start_clock above "$QUIET_SETTINGS"
  read -r wx wy < <(window_pos)
  # A window nearly as large as the screen: wherever it is placed, it lies
  # over the clock. Activated and raised as a click on it would.
  convert -size 900x700 "xc:#c02080" "$E2E_TMP/cover.png"
  display -title cover -geometry +0+0 "$E2E_TMP/cover.png" &
  local viewer=$! cover="" cx="" cy=""
  for _ in $(seq 100); do
    cover=$(xdotool search --onlyvisible --name '^cover$' 2>/dev/null | head -1 || true)
    [ -n "$cover" ] && break
    sleep 0.1
  done
  if [ -n "$cover" ]; then
    xdotool windowactivate --sync "$cover" 2>/dev/null || true
    xdotool windowraise "$cover"
    sleep 1
    screenshot "$E2E_TMP/above.png"
    read -r cx cy < <(xwininfo -id "$cover" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x + 450, y + 600}')
  fi
  kill "$viewer"
  [ -n "$cover" ] || fail "the covering window did not appear"
  [ "$(pixel "$E2E_TMP/above.png" "$cx" "$cy")" = "192,32,128" ] || fail "the covering window is not shown"
  read -r x share < <(scene_view "$E2E_TMP/above.png" "$wx" "$wy" 1)
  note "the clock over it: scene 1 at x $x, $share equal"
  share_at_least "$share" 0.99 || fail "the clock is not above the window raised over it"
  stop_clock
}
WINDOW_MANAGER_CASES+=(case_15_stays_above_a_window_raised_over_it)

case_20_left_drag_moves_and_the_position_is_saved() {
  start_clock drag "$QUIET_SETTINGS"
  read -r x0 y0 < <(window_pos)
  read -r x1 y1 < <(drag_window_by 80 48)
  note "moved from $x0,$y0 to $x1,$y1"
  if [ "$DESKTOP" = sway ]; then
    # sway's move takes over from the pointer's next step on: the first,
    # which told the drag from a click, is lost.
    [ "$x1" -gt "$x0" ] && [ "$x1" -le $((x0 + 80)) ] && [ "$x1" -ge $((x0 + 60)) ] &&
      [ "$y1" -gt "$y0" ] && [ "$y1" -le $((y0 + 48)) ] || fail "the window did not follow the pointer"
  else
    [ "$x1" = $((x0 + 80)) ] && [ "$y1" = $((y0 + 48)) ] || fail "the window did not follow the pointer"
  fi
  stop_clock
  grep -qx "x_=$x1" "$CLOCK_DIR/Tokivu.ini" && grep -qx "y_=$y1" "$CLOCK_DIR/Tokivu.ini" \
    || fail "the new position was not saved: $(cat "$CLOCK_DIR/Tokivu.ini")"
}

WINDOW_MANAGER_CASES+=(case_20_left_drag_moves_and_the_position_is_saved)

# The place is kept once the move is over, with the pointer still where it
# let go (an XWayland whose window manager kept the release to itself still
# calls the button held): a kill -9 a moment later loses nothing. Then a
# start comes back to that place and stays there, whatever the window
# manager would choose, and no place it chose is kept.
case_22_a_move_is_kept_at_once_and_comes_back_and_stays() {
  start_clock kept "$QUIET_SETTINGS"
  read -r x1 y1 < <(drag_window_by 300 200)
  sleep 1.5
  kill -KILL "$CLOCK_PID"
  wait "$CLOCK_PID" 2>/dev/null || true
  note "moved to $x1,$y1: $(tr '\n' ' ' <"$CLOCK_DIR/Tokivu.ini")"
  grep -qx "x_=$x1" "$CLOCK_DIR/Tokivu.ini" && grep -qx "y_=$y1" "$CLOCK_DIR/Tokivu.ini" ||
    fail "the move was not kept before the kill" || return 1
  run_clock || return 1
  sleep 2
  read -r x2 y2 < <(window_pos)
  note "started again at $x2,$y2"
  [ "$x2,$y2" = "$x1,$y1" ] || fail "the saved place did not come back"
  stop_clock
  grep -qx "x_=$x1" "$CLOCK_DIR/Tokivu.ini" && grep -qx "y_=$y1" "$CLOCK_DIR/Tokivu.ini" ||
    fail "another place was saved: $(cat "$CLOCK_DIR/Tokivu.ini")"
}
WINDOW_MANAGER_CASES+=(case_22_a_move_is_kept_at_once_and_comes_back_and_stays)

# A touchpad's tap sends the press and the release together; a quick flick
# lets go before the window manager has taken the move. Neither may leave the
# window stuck to the pointer or take the next key. Some window managers
# stumble only now and then: three taps, each followed by a key that changes
# the scene.
case_21_a_tap_and_a_flick_are_no_moves() {
  start_clock tap "$QUIET_SETTINGS"
  read -r x0 y0 < <(window_pos)
  local round scene
  for round in 1 2 3; do
    scene=$([ $((round % 2)) = 1 ] && echo 16 || echo 1)
    on_screen xdotool mousemove $((x0 + 94)) $((y0 + 40))
    sleep 0.3
    on_screen xdotool click 1
    on_screen xdotool key "$([ "$scene" = 16 ] && echo BackSpace || echo Return)"
    on_screen xdotool mousemove $((x0 + 300)) $((y0 + 250))
    sleep 0.6
    read -r x1 y1 < <(window_pos)
    [ "$x1,$y1" = "$x0,$y0" ] || fail "the window followed the pointer after tap $round: at $x1,$y1"
    read -r x share < <(look_for_scene "$x0" "$y0" "$scene")
    share_at_least "$share" 0.99 || fail "the key after tap $round did not reach the clock (scene $scene: $share)"
  done

  on_screen xdotool mousemove $((x0 + 94)) $((y0 + 40))
  sleep 0.3
  on_screen xdotool mousedown 1 mousemove $((x0 + 134)) $((y0 + 60)) mouseup 1
  sleep 0.3
  read -r x1 y1 < <(window_pos)
  on_screen xdotool mousemove $((x0 + 400)) $((y0 + 300))
  sleep 0.6
  read -r x2 y2 < <(window_pos)
  note "after a flick: at $x1,$y1; after a move of the pointer: at $x2,$y2"
  [ "$x2,$y2" = "$x1,$y1" ] || fail "the window followed the pointer after a flick"

  # The clock is not left thinking the button is still held: a drag moves it.
  read -r x3 y3 < <(drag_window_by 60 30)
  [ "$x3,$y3" = "$((x2 + 60)),$((y2 + 30))" ] || fail "a drag after them did not move the window: at $x3,$y3"
  stop_clock
}
WINDOW_MANAGER_CASES+=(case_21_a_tap_and_a_flick_are_no_moves)

# A left tap the clock handles only after its release (the clock held up by a
# busy machine): the window stays put instead of following the pointer.
case_102_a_tap_handled_after_its_release_moves_nothing() {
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

# A window manager that crashed leaves its properties on the root behind: the
# clock moves itself then, as it does with none.
case_105_a_drag_moves_the_clock_after_the_window_manager_died() {
  start_own_xvfb || return 1
  start_own_openbox
  local openbox=$STARTED_PID result=0
  start_clock wm-died "$QUIET_SETTINGS" || result=1
  if [ $result = 0 ]; then
    { kill -9 "$openbox" && wait "$openbox"; } 2>/dev/null || true
    sleep 0.5
    read -r x0 y0 < <(window_pos)
    read -r x1 y1 < <(drag_window_by 60 30)
    note "openbox killed: a drag moved the clock from $x0,$y0 to $x1,$y1"
    [ "$x1,$y1" = "$((x0 + 60)),$((y0 + 30))" ] || fail "the clock did not follow the drag" || result=1
    stop_clock || result=1
  fi
  stop_own_display
  return $result
}
