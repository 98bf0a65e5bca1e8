# The whole-number zoom: the window as the 1x frame in z x z blocks, the panel
# and the drag at that size, Ctrl+wheel and the keys, the first start's choice.

ZOOM_ROOT_RGB="32,160,64"
# Scene 1 at its home view without hands or read-outs is the same every tick.
STILL_SETTINGS=$'[Tokivu]\nsound=0\nanaMode=0\ndigMode=0\n'

window_size() {
  xwininfo -id "$CLOCK_WID" | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w, h}'
}

# The window, screenshot into $1, as frame $2 at zoom $3: every count is 0.
expect_zoomed() {
  local wx wy faults try
  # A loaded machine may show the window a moment after the key that asked
  # for it: look again for a few seconds before calling it wrong.
  for try in $(seq 20); do
    read -r wx wy < <(window_pos)
    screenshot "$1"
    faults=$(python3 "$E2E_DIR/img.py" zoomed "$1" "$wx" "$wy" "$3" "$2" "$ZOOM_ROOT_RGB")
    [ "$faults" = "0 0 0" ] && break
    sleep 0.25
  done
  note "uneven pixels, blocks unlike the frame, corners covered: $faults"
  [ "$faults" = "0 0 0" ] || fail "the window is not the frame $2 at zoom $3"
}

# The clock's centre, doubled so that it stays whole: "2X 2Y".
doubled_centre() {
  local x y w h
  read -r x y < <(window_pos)
  read -r w h < <(window_size)
  echo $((2 * x + w)) $((2 * y + h))
}

# Whether two doubled centres ($1 $2 and $3 $4) lie within a pixel.
centre_kept() {
  [ $(($1 - $3)) -ge -2 ] && [ $(($1 - $3)) -le 2 ] && [ $(($2 - $4)) -ge -2 ] && [ $(($2 - $4)) -le 2 ]
}

case_81_zoom_two_shows_the_frame_in_blocks_with_its_panel() {
  "$TOKIVU_FRAME" --scene 1 --ana 0 --dig 0 --out "$E2E_TMP/still.png" 2>/dev/null
  "$TOKIVU_FRAME" --scene 1 --ana 0 --dig 0 --panel --out "$E2E_TMP/panel.png" 2>/dev/null
  start_clock zoom2 "${STILL_SETTINGS}zoom=2"$'\n'
  [ "$(window_size)" = "378 326" ] || fail "the window is $(window_size), not 378 326"
  key space  # at home at once, not gliding
  expect_zoomed "$E2E_TMP/zoom2.png" "$E2E_TMP/still.png" 2
  click_at 100 180 3
  expect_zoomed "$E2E_TMP/zoom2-panel.png" "$E2E_TMP/panel.png" 2
  # END spans frame x 105 to 126: window x 209 is frame 104.5, left of it.
  click_at 209 20 3
  kill -0 "$CLOCK_PID" || fail "a click left of END ended the clock"
  click_at 100 180 3
  click_at 210 20 3
  wait_clock_exit
  grep -qx "zoom=2" "$CLOCK_DIR/Tokivu.ini" || fail "the zoom was not kept: $(cat "$CLOCK_DIR/Tokivu.ini")"
}

case_82_zoom_two_drag_and_see_through_corners() {
  "$TOKIVU_FRAME" --scene 1 --ana 0 --dig 0 --out "$E2E_TMP/still.png" 2>/dev/null
  start_clock zoom2drag "${STILL_SETTINGS}zoom=2"$'\n'
  key space
  # Right clicks in corners outside the doubled hexagon go to the desktop
  # (its menu), not to the clock: no panel opens.
  for xy in "10 10" "360 20" "370 300"; do
    click_at $xy 3
    # A click on the desktop closes its menu; Escape would close the clock's panel too.
    xdotool mousemove 900 700 click 1
  done
  sleep 0.3
  expect_zoomed "$E2E_TMP/zoom2-corners.png" "$E2E_TMP/still.png" 2
  read -r x0 y0 < <(window_pos)
  # Grabbed where only the doubled window reaches.
  read -r x1 y1 < <(drag_window_by 80 48 280 200)
  note "moved from $x0,$y0 to $x1,$y1"
  [ "$x1,$y1" = "$((x0 + 80)),$((y0 + 48))" ] || fail "the window did not follow the pointer"
  stop_clock
  grep -qx "x_=$x1" "$CLOCK_DIR/Tokivu.ini" || fail "the position is not kept in screen pixels"
}

case_83_ctrl_wheel_and_keys_zoom_around_the_centre() {
  "$TOKIVU_FRAME" --scene 1 --ana 0 --dig 0 --out "$E2E_TMP/still.png" 2>/dev/null
  start_clock zoomwheel "${STILL_SETTINGS}x_=300"$'\n'"y_=200"$'\n'
  [ "$(window_size)" = "189 163" ] || fail "the window is $(window_size) at 96 dpi"
  local c0 c1 x y
  c0=$(doubled_centre)
  read -r x y < <(window_pos)
  xdotool mousemove $((x + 94)) $((y + 81))
  sleep 0.2
  xdotool click 4  # without Ctrl the wheel does nothing
  sleep 0.3
  [ "$(window_size)" = "189 163" ] || fail "the wheel alone zoomed"
  for want in "378 326" "567 489"; do
    xdotool keydown ctrl click 4 keyup ctrl
    sleep 0.5
    c1=$(doubled_centre)
    note "zoomed to $(window_size), doubled centre $c0 -> $c1"
    [ "$(window_size)" = "$want" ] || fail "Ctrl+wheel up did not zoom to $want"
    centre_kept $c0 $c1 || fail "the centre moved more than a pixel"
  done
  xdotool keydown ctrl click 5 keyup ctrl
  sleep 0.5
  [ "$(window_size)" = "378 326" ] || fail "Ctrl+wheel down did not zoom out"
  key KP_Subtract
  [ "$(window_size)" = "189 163" ] || fail "keypad minus did not zoom out"
  # Back at zoom 1 after zooms in and out, the window still shows each frame.
  key space
  expect_zoomed "$E2E_TMP/zoomed-back.png" "$E2E_TMP/still.png" 1
  key minus
  [ "$(window_size)" = "189 163" ] || fail "minus went below zoom 1"
  key plus
  [ "$(window_size)" = "378 326" ] || fail "plus did not zoom in"
  key equal
  [ "$(window_size)" = "567 489" ] || fail "the plus key without Shift did not zoom in"
  c1=$(doubled_centre)
  centre_kept $c0 $c1 || fail "the centre moved more than a pixel: $c0 -> $c1"
  key space
  expect_zoomed "$E2E_TMP/zoom3.png" "$E2E_TMP/still.png" 3
  stop_clock
  grep -qx "zoom=3" "$CLOCK_DIR/Tokivu.ini" || fail "the zoom was not saved: $(cat "$CLOCK_DIR/Tokivu.ini")"
}

# Puts $1 as Xft.dpi into the X resources until the case ends (every case
# runs in a subshell of its own, whose exit restores them).
set_font_dpi() {
  local saved
  saved=$(xrdb -query)
  # shellcheck disable=SC2064  # the resources as they are now
  if [ -n "$saved" ]; then
    trap "printf '%s\\n' $(printf '%q' "$saved") | xrdb -nocpp -load" EXIT
  else
    trap "xrdb -remove" EXIT
  fi
  echo "Xft.dpi: $1" | xrdb -nocpp -merge
}

case_84_first_start_at_192_dpi_is_zoom_two() {
  "$TOKIVU_FRAME" --scene 1 --ana 0 --dig 0 --out "$E2E_TMP/still.png" 2>/dev/null
  set_font_dpi 192
  start_clock dpi192 "$STILL_SETTINGS"
  [ "$(window_size)" = "378 326" ] || fail "at 192 dpi the first start is $(window_size)"
  key space
  expect_zoomed "$E2E_TMP/dpi192.png" "$E2E_TMP/still.png" 2
  stop_clock
  # Never zoomed by the user: the file keeps its seven lines, no zoom key.
  [ "$(wc -l <"$CLOCK_DIR/Tokivu.ini")" = 7 ] && ! grep -q zoom "$CLOCK_DIR/Tokivu.ini" \
    || fail "an automatic zoom was written: $(cat "$CLOCK_DIR/Tokivu.ini")"
}

# Qt alone would draw the frame 1.5 times as large, its pixels unevenly one
# or two screen pixels wide.
case_103_qt_scaling_by_a_fraction_is_not_applied() {
  "$TOKIVU_FRAME" --scene 1 --ana 0 --dig 0 --out "$E2E_TMP/still.png" 2>/dev/null
  QT_SCALE_FACTOR=1.5 start_clock scaled "${STILL_SETTINGS}zoom=2"$'\n'
  [ "$(window_size)" = "378 326" ] || fail "with QT_SCALE_FACTOR=1.5 the window is $(window_size)"
  key space
  expect_zoomed "$E2E_TMP/scaled.png" "$E2E_TMP/still.png" 2
  stop_clock
  set_font_dpi 144
  start_clock dpi144 "$STILL_SETTINGS"
  [ "$(window_size)" = "189 163" ] || fail "at 144 dpi the first start is $(window_size)"
  key space
  expect_zoomed "$E2E_TMP/dpi144.png" "$E2E_TMP/still.png" 1
  stop_clock
}

# Zoomed out step by step from a zoom-4 clock that hangs off an edge with 40
# pixels on the screen: after each step, and in the saved place, at least 40
# pixels across and down stay on it. $1: folder, $2 $3: x_ y_, $4: how far
# to drag it left first (grabbed at its right end).
zoom_out_at_the_edge() {
  local step x y w h across down
  start_clock "$1" "${STILL_SETTINGS}zoom=4"$'\n'"x_=$2"$'\n'"y_=$3"$'\n' || return 1
  [ -z "${4:-}" ] || drag_window_by "-$4" 0 740 324 >/dev/null
  note "zoom 4 at $(window_pos)"
  for step in 3 2 1; do
    key minus
    read -r x y < <(window_pos)
    read -r w h < <(window_size)
    across=$(($((x + w < 1024 ? x + w : 1024)) - $((x > 0 ? x : 0))))
    down=$(($((y + h < 768 ? y + h : 768)) - $((y > 0 ? y : 0))))
    note "zoom $step: $w x $h at $x,$y, $across x $down on the screen"
    { [ "$w" = $((189 * step)) ] || fail "minus did not zoom out to $step"; } &&
      { [ "$across" -ge 40 ] && [ "$down" -ge 40 ] || fail "less than 40 pixels on the screen"; } ||
      { stop_clock; return 1; }
  done
  stop_clock || return 1
  grep -qx "x_=$x" "$CLOCK_DIR/Tokivu.ini" && grep -qx "y_=$y" "$CLOCK_DIR/Tokivu.ini" ||
    fail "saved another place: $(cat "$CLOCK_DIR/Tokivu.ini")"
}

# Each way off: right, bottom (placed there) and left (dragged there).
zoom_out_at_each_edge() {
  local status=0
  zoom_out_at_the_edge "$1-right" 984 100 || status=1
  zoom_out_at_the_edge "$1-bottom" 100 728 || status=1
  zoom_out_at_the_edge "$1-left" 0 100 716 || status=1
  return $status
}

case_88_zooming_out_at_the_screen_edge_keeps_the_clock_reachable() {
  local status=0
  zoom_out_at_each_edge wm || status=1
  # Without a window manager the clock is placed exactly where it asks.
  start_own_xvfb || { stop_own_display; return 1; }
  zoom_out_at_each_edge bare || status=1
  stop_own_display
  return $status
}
