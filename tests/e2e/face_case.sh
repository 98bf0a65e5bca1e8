# Hands and read-outs: in a frame of the frame tool and in the running window.

case_40_frame_tool_hands() {
  "$TOKIVU_FRAME" --scene 1 --time 18:30:00 --color 3 --dig 0 --out "$E2E_TMP/hands.png"
  [ "$(pixel "$E2E_TMP/hands.png" 82 127)" = "255,255,0" ] || fail "the hour tip is not at 82,127"
  [ "$(pixel "$E2E_TMP/hands.png" 94 148)" = "255,255,0" ] || fail "the minute tip is not at 94,148"
  [ "$(pixel "$E2E_TMP/hands.png" 94 6)" = "255,255,0" ] || fail "the second tip is not at 94,6"
}

case_50_running_window_draws_hands_and_time() {
  start_clock hands $'[Tokivu]\nsound=0\ncolor=3\n'
  screenshot "$E2E_TMP/running.png"
  read -r wx wy < <(window_pos)
  local hands text
  hands=$(python3 "$E2E_DIR/img.py" count "$E2E_TMP/running.png" $((wx + 20)) $((wy + 20)) 150 120 255,255,0)
  text=$(python3 "$E2E_DIR/img.py" count "$E2E_TMP/running.png" $((wx + 40)) $((wy + 143)) 110 20 255,255,0)
  note "yellow pixels: $hands in the hands' area, $text in the time read-out"
  [ "$hands" -gt 150 ] || fail "no hands drawn"
  [ "$text" -gt 40 ] || fail "no time read-out drawn"
  stop_clock
}
