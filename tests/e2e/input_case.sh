# Keys and buttons as X really sends them, and endings the user does not
# choose: a killed clock, a killed X server, an early stop signal, a
# settings file that cannot be saved.

# The scene the window shows, as "x share" of the best view of the picture at y 210.
scene_view() { python3 "$E2E_DIR/img.py" find-view "$1" "$2" "$3" "$RESOURCES/X$4.bmp" 210 130 360; }
# Scene $3's view at the window's place $1,$2: the best share of up to five
# looks, since a blink or a word of her mouth changes the face in one of them.
look_for_scene() {
  local x share best_x=0 best=0
  for _ in 1 2 3 4 5; do
    screenshot "$E2E_TMP/look.png"
    read -r x share < <(scene_view "$E2E_TMP/look.png" "$1" "$2" "$3")
    if python3 -c "import sys; sys.exit(0 if $share > $best else 1)"; then best=$share best_x=$x; fi
    share_at_least "$share" 0.99 && break
    sleep 0.3
  done
  echo "$best_x $best"
}

case_31_ctrl_break_steps_back_like_backspace() {
  start_clock ctrl_break "$QUIET_SETTINGS"
  read -r wx wy < <(window_pos)
  key ctrl+Break
  read -r x share < <(look_for_scene "$wx" "$wy" 16)
  note "after Ctrl+Break: scene 16 at x $x, $share equal"
  share_at_least "$share" 0.99 || fail "Ctrl+Break did not step back to scene 16"
  stop_clock
}

case_32_side_buttons_and_the_wheel_leave_panel_and_alarm_alone() {
  start_clock side_buttons $'[Tokivu]\nsound=1\nanaMode=0\ndigMode=0\n'
  read -r wx wy < <(window_pos)
  click_at 40 90 3      # panel
  click_at 115 45 3     # the bell: a five-second countdown
  sleep 6.5             # ringing by now
  for b in 8 9 4 5 6 7; do click_at 94 80 "$b"; done
  screenshot "$E2E_TMP/side.png"
  local share
  share=$(python3 "$E2E_DIR/img.py" match "$E2E_TMP/side.png" "$wx" "$wy" "$RESOURCES/Z.bmp" 0 0)
  note "panel share after side buttons and wheel: $share"
  python3 -c "import sys; sys.exit(0 if $share < 0.5 else 1)" || fail "a side button or the wheel opened the panel"
  # The sound cases' recorder: it waits until the monitor delivers (with the
  # clock's long stream buffer the null sink renders ahead, and a plain parec
  # may deliver nothing within the 1.5 s).
  start_recording "$E2E_TMP/side.raw"
  sleep 1.5
  stop_recording
  local loud
  loud=$(python3 -c "import sys; d=open(sys.argv[1],'rb').read(); print(sum(1 for b in d if abs(b-128) >= 90))" "$E2E_TMP/side.raw")
  note "alarm samples at full scale after them: $loud"
  [ "$loud" -gt 0 ] || fail "a side button or the wheel stopped the alarm"
  click_at 94 80 3      # a right click stops it and opens the panel
  stop_clock
}

case_33_c_key_on_a_russian_layout() {
  start_clock russian $'[Tokivu]\nsound=0\ncolor=3\n'
  setxkbmap ru
  key Cyrillic_es       # the key where a Latin layout has C
  setxkbmap us
  stop_clock
  grep -qx "color=-1" "$CLOCK_DIR/Tokivu.ini" || fail "the C position did not choose the wandering colour: $(cat "$CLOCK_DIR/Tokivu.ini")"
}

# A panel change and a move, then the given ending; the settings file must
# hold both. $1: folder name, $2: a command that ends the clock.
change_move_and_end() {
  start_clock "$1" $'[Tokivu]\nsound=0\n'
  click_at 40 90 3        # panel
  click_at 110 113 3      # ANALOG off
  read -r x1 y1 < <(drag_window_by 60 35)
  sleep 1                 # past the end of the move
  note "moved to $x1,$y1"
  eval "$2"
  sleep 0.5
  ! kill -0 "$CLOCK_PID" 2>/dev/null || fail "the clock did not end"
  note "saved: $(tr '\n' ' ' <"$CLOCK_DIR/Tokivu.ini")"
  grep -qx "anaMode=0" "$CLOCK_DIR/Tokivu.ini" && grep -qx "x_=$x1" "$CLOCK_DIR/Tokivu.ini" \
    && grep -qx "y_=$y1" "$CLOCK_DIR/Tokivu.ini" || fail "the settings of the run were lost"
}

case_34_settings_survive_kill_9() {
  change_move_and_end kill9 'kill -9 $CLOCK_PID'
}

case_35_settings_survive_a_killed_x_server_after_a_move() {
  # A display of its own, so that the other cases keep theirs.
  local shared_display=$DISPLAY n xvfb wm
  for n in $(seq 141 189); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
  export DISPLAY=":$n"
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$E2E_TMP/xvfb-$n.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  local status=0
  change_move_and_end lost_x "kill -9 $xvfb" || status=1
  kill "$wm" 2>/dev/null || true
  export DISPLAY=$shared_display
  return $status
}

# A drag that ends a tenth of a second before the X server dies (or, with $2
# "held", is still under way when it dies): the place it took the window to
# is the one saved. $1: folder name.
move_then_lose_x() {
  local x0 y0 gx gy i
  start_clock "$1" "$QUIET_SETTINGS" || return 1
  read -r x0 y0 < <(window_pos)
  gx=$((x0 + 94)) gy=$((y0 + 60))
  xdotool mousemove "$gx" "$gy"
  sleep 0.2
  xdotool mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    sleep 0.05
    xdotool mousemove $((gx + 15 * i)) $((gy + 10 * i))
  done
  sleep 0.2
  [ "${2:-}" = held ] || xdotool mouseup 1
  sleep 0.1
  kill -9 "${OWN_DISPLAY_PIDS[0]}"
  wait_clock_exit || return 1
  note "moved from $x0,$y0 by 120,80; saved: $(grep -E '^[xy]_=' "$CLOCK_DIR/Tokivu.ini" | tr '\n' ' ')"
  grep -qx "x_=$((x0 + 120))" "$CLOCK_DIR/Tokivu.ini" && grep -qx "y_=$((y0 + 80))" "$CLOCK_DIR/Tokivu.ini" ||
    fail "the place the move ended at was lost"
}

case_104_a_move_just_before_the_x_server_dies_is_saved() {
  local status=0
  start_own_xvfb && start_own_openbox && move_then_lose_x lost_x_wm || status=1
  stop_own_display
  # Without a window manager the clock follows the mouse itself.
  start_own_xvfb && move_then_lose_x lost_x_bare || status=1
  stop_own_display
  start_own_xvfb && move_then_lose_x lost_x_held held || status=1
  stop_own_display
  return $status
}

case_36_a_stop_signal_in_the_first_half_second_ends_the_clock() {
  local dir="$E2E_TMP/early" ms pid late=""
  mkdir -p "$dir"
  cp "$TOKIVU" "$dir/tokivu"
  printf '%s' "$QUIET_SETTINGS" >"$dir/Tokivu.ini"
  for ms in $(seq 0 10 500); do
    (cd "$dir" && exec "$dir/tokivu" >>"$dir/out.log" 2>&1) &
    pid=$!
    sleep "$(printf '0.%03d' "$ms")"
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$pid" 2>/dev/null; then
      late="$late $ms"
      kill -9 "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
  done
  [ -z "$late" ] || fail "still running 5 s after a stop signal sent at (ms):$late"
  grep -qx "anaMode=0" "$dir/Tokivu.ini" || fail "the settings were not kept: $(cat "$dir/Tokivu.ini")"
}

# END, an end the user chose, with a settings file that cannot be written:
# the box waits for them to read it, with the clock off the screen.
case_37_an_unsaveable_settings_file_at_the_end() {
  start_clock unsaveable "$QUIET_SETTINGS"
  rm "$CLOCK_DIR/Tokivu.ini"
  mkdir "$CLOCK_DIR/Tokivu.ini"   # a folder in its place: no file can be written there
  click_at 40 90 3                # panel
  click_at 115 12 3               # END
  local box
  box=$(wait_for_error_boxes | head -1)
  [ -n "$box" ] || fail "no error box appeared"
  # Unmapped or gone, but not on screen.
  ! xwininfo -id "$CLOCK_WID" 2>/dev/null | grep -q "IsViewable" || fail "the clock still covers the screen under the box"
  kill -0 "$CLOCK_PID" 2>/dev/null || fail "the program did not wait at its error box"
  kill -TERM "$CLOCK_PID"
  local status=0
  for _ in $(seq 20); do kill -0 "$CLOCK_PID" 2>/dev/null || break; sleep 0.05; done
  ! kill -0 "$CLOCK_PID" 2>/dev/null || fail "a stop signal did not end the waiting program at once"
  wait "$CLOCK_PID" || status=$?
  note "exit status $status"
  [ "$status" -ne 0 ] || fail "the exit status says all went well"
}
