# The control panel with a real mouse and a real sound server: the panel
# freezes the clock, the bell zone's test countdown ends in the clatter alarm,
# a right click stops it and opens the panel again, END saves and closes.

share_at_least() { python3 -c "import sys; sys.exit(0 if $1 >= $2 else 1)"; }

# Prints "click alarm_start ringing_until end" in seconds from the recording:
# the first full-scale hit is the bell zone's click (one stream carries the
# ticking, the click and the alarm, so their times are exact to each other);
# the next one a second or more later starts the alarm; the last one ends it.
alarm_times() {
  python3 - "$1" <<'EOF'
import sys
d = open(sys.argv[1], 'rb').read()
rate = 22050
loud = [i for i, b in enumerate(d) if abs(b - 128) >= 90]
if not loud:
    print("none none none %.3f" % (len(d) / rate)); sys.exit()
click = loud[0]
later = [i for i in loud if i > click + rate]
alarm = "none" if not later else "%.3f" % (later[0] / rate)
print("%.3f" % (click / rate), alarm, "%.3f" % (loud[-1] / rate), "%.3f" % (len(d) / rate))
EOF
}

case_70_panel_bell_alarm_and_stop() {
  start_clock panel $'[Tokivu]\nsound=1\n'
  read -r wx wy < <(window_pos)
  # At a low latency, like the sound cases' recorder, so that the monitor
  # follows the sink and does not record ahead what a change takes back.
  parec --latency-msec=20 -d tokivu_sink.monitor --format=u8 --rate=22050 --channels=1 --raw >"$E2E_TMP/alarm.raw" 2>/dev/null &
  local rec=$!
  sleep 1.5

  click_at 40 90 3   # opens the panel, acts on nothing
  screenshot "$E2E_TMP/panel1.png"
  local share
  share=$(python3 "$E2E_DIR/img.py" match "$E2E_TMP/panel1.png" "$wx" "$wy" "$RESOURCES/Z.bmp" 0 0)
  note "panel on screen: $share of the pixels equal"
  share_at_least "$share" 0.99 || fail "the panel is not shown"
  sleep 1.2
  screenshot "$E2E_TMP/panel2.png"
  share=$(python3 "$E2E_DIR/img.py" match "$E2E_TMP/panel2.png" "$wx" "$wy" "$E2E_TMP/panel1.png" "$wx" "$wy")
  share_at_least "$share" 1 || fail "the clock did not stand still under the panel"

  click_at 116 52 3  # the bell: a five-second test countdown
  screenshot "$E2E_TMP/countdown.png"
  share=$(python3 "$E2E_DIR/img.py" match "$E2E_TMP/countdown.png" "$wx" "$wy" "$RESOURCES/Z.bmp" 0 0)
  share_at_least 0.5 "$share" || fail "the panel did not close"
  sleep 7
  click_at 40 90 3   # stops the alarm and opens the panel in the same release
  screenshot "$E2E_TMP/panel3.png"
  share=$(python3 "$E2E_DIR/img.py" match "$E2E_TMP/panel3.png" "$wx" "$wy" "$RESOURCES/Z.bmp" 0 0)
  share_at_least "$share" 0.99 || fail "the stopping click did not open the panel"
  sleep 2
  kill "$rec"
  wait "$rec" 2>/dev/null || true

  read -r click alarm last end < <(alarm_times "$E2E_TMP/alarm.raw")
  note "click at $click s, alarm from $alarm s to $last s, recording ends at $end s"
  [ "$click" != none ] && [ "$alarm" != none ] || fail "no click or no alarm was heard"
  # The panel closes 0.1 s after its click; the first tick after that counts at once.
  python3 -c "import sys; d = $alarm - $click - 0.1; sys.exit(0 if 3.9 <= d <= 5.2 else 1)" \
    || fail "the alarm did not start 4 to 5 s after the panel closed"
  python3 -c "import sys; sys.exit(0 if $last - $alarm >= 1.5 else 1)" || fail "the alarm did not loop"
  python3 -c "import sys; sys.exit(0 if $end - $last >= 1.5 else 1)" || fail "the alarm did not stop"
  stop_clock
}

WINDOW_MANAGER_CASES+=(case_70_panel_bell_alarm_and_stop)

case_80_end_saves_and_the_next_start_reads_it_back() {
  start_clock end_zone $'[Tokivu]\nsound=0\n'
  read -r x1 y1 < <(drag_window_by 90 30)
  click_at 40 90 3        # panel
  click_at 110 113 3      # ANALOG off
  click_at 40 90 3        # panel
  click_at 115 12 3       # END
  wait_clock_exit
  note "saved: $(tr '\n' ' ' <"$CLOCK_DIR/Tokivu.ini")"
  local expected
  expected=$(printf '[Tokivu]\nsound=0\ncolor=-1\nanaMode=0\ndigMode=1\nx_=%s\ny_=%s' "$x1" "$y1")
  [ "$(cat "$CLOCK_DIR/Tokivu.ini")" = "$expected" ] || fail "the settings file is not as expected"

  run_clock || fail "the clock did not start again"
  read -r x2 y2 < <(window_pos)
  note "started again at $x2,$y2"
  [ "$x2,$y2" = "$x1,$y1" ] || fail "the saved position was not read back"
  stop_clock
}
WINDOW_MANAGER_CASES+=(case_80_end_saves_and_the_next_start_reads_it_back)

# A save that fails after a panel click: the panel closes, the clock ticks on
# while the error box is open, and a second failing save opens no second box.
case_79_a_failing_save_after_a_panel_click_leaves_the_clock_running() {
  start_clock failing_save $'[Tokivu]\nsound=0\nanaMode=0\n' || return 1
  rm "$CLOCK_DIR/Tokivu.ini"
  mkdir "$CLOCK_DIR/Tokivu.ini"   # a folder in its place: no file can be written there
  click_at 40 90 3                # panel
  click_at 110 30 3               # SOUND: a change, saved at once
  local boxes shot
  boxes=$(wait_for_error_boxes)
  [ -n "$boxes" ] || fail "no error box appeared" || return 1
  # It opens over the clock: out of the way of the next clicks.
  xdotool windowmove "$boxes" 500 400
  # The read-outs go on changing: the panel is gone and the clock runs.
  sleep 0.5
  import -window "$CLOCK_WID" "$E2E_TMP/failing-1.png" 2>/dev/null
  sleep 1.5
  import -window "$CLOCK_WID" "$E2E_TMP/failing-2.png" 2>/dev/null
  shot=$(compare -metric AE "$E2E_TMP/failing-1.png" "$E2E_TMP/failing-2.png" null: 2>&1 || true)
  note "pixels changed over 1.5 s with the box open: $shot"
  [ "${shot%% *}" != 0 ] || fail "the clock stood still while the box was open" || return 1
  click_at 40 90 3                # panel
  click_at 128 153 3              # COLOR arrow: another failing save
  sleep 0.5
  boxes=$(xdotool search --onlyvisible --name "PUVELIchan Clock" 2>/dev/null | grep -vxc "$CLOCK_WID" || true)
  [ "$boxes" = 1 ] || fail "$boxes error boxes: the failure was not reported once" || return 1
  # END still ends the program, the open box with it, and saves.
  rmdir "$CLOCK_DIR/Tokivu.ini"
  click_at 40 90 3
  click_at 115 12 3
  wait_clock_exit || return 1
  grep -qx "sound=1" "$CLOCK_DIR/Tokivu.ini" && grep -qx "color=0" "$CLOCK_DIR/Tokivu.ini" ||
    fail "END did not save both changes: $(cat "$CLOCK_DIR/Tokivu.ini")"
}
