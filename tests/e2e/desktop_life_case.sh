# What a user sees around the clock: its icon in taskbars and window
# switchers, an error box that is not hidden under it, and Escape closing the
# panel as it closes any popup.

case_27_the_window_has_the_clocks_icon_at_each_size() {
  start_clock icon "$QUIET_SETTINGS"
  xprop -id "$CLOCK_WID" -notype 32c _NET_WM_ICON >"$E2E_TMP/icon.txt"
  python3 - "$E2E_TMP/icon.txt" "$RESOURCES/icons" <<'PY' || fail "the window's icon is not the clock's at its sizes"
import subprocess, sys

text = open(sys.argv[1]).read()
if "=" not in text:
    sys.exit("no _NET_WM_ICON: " + text.strip())
values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
sizes, pos = [], 0
while pos < len(values):
    w, h = values[pos], values[pos + 1]
    pixels = values[pos + 2:pos + 2 + w * h]
    pos += 2 + w * h
    sizes.append(w)
    rgba = subprocess.run(["convert", f"{sys.argv[2]}/icon-{w}.png", "-depth", "8", "rgba:-"],
                          check=True, capture_output=True).stdout
    for i, argb in enumerate(pixels):
        r, g, b, a = rgba[4 * i:4 * i + 4]
        if argb >> 24 != a or (a and (argb >> 16 & 255, argb >> 8 & 255, argb & 255) != (r, g, b)):
            sys.exit(f"the {w} px icon differs from icon-{w}.png at pixel {i}")
print("  icon sizes:", sizes)
if sizes != [16, 32, 48, 64, 128, 256]:
    sys.exit("not every size of the icon")
PY
  stop_clock
}

# A save that fails while the clock runs (its settings file became a folder)
# shows a box: above the clock, which stays above other windows, and whole on
# the screen although the clock sits in the screen's corner.
case_28_an_error_box_shows_above_the_running_clock_whole() {
  start_clock error-box "${QUIET_SETTINGS}color=3"$'\n'
  rm "$CLOCK_DIR/Tokivu.ini"
  mkdir "$CLOCK_DIR/Tokivu.ini"
  key c   # from colour 3 to the wandering colour: a change saved at once
  local box
  box=$(wait_for_error_boxes | head -1)
  [ -n "$box" ] || fail "no error box appeared" || return 1
  sleep 0.5
  local stacking clock_at box_at
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,/ /g')
  clock_at=$(tr ' ' '\n' <<<"$stacking" | grep -n . | grep -i "$(printf '0x%x$' "$CLOCK_WID")" | cut -d: -f1)
  box_at=$(tr ' ' '\n' <<<"$stacking" | grep -n . | grep -i "$(printf '0x%x$' "$box")" | cut -d: -f1)
  note "stacking bottom to top: $stacking; clock $clock_at, box $box_at"
  [ -n "$box_at" ] && [ "$box_at" -gt "$clock_at" ] || fail "the error box is under the clock"
  read -r x y w h < <(xwininfo -id "$box" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
  note "box at $x,$y, $w x $h"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ] || fail "the error box is not whole on the screen"
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return
  for _ in $(seq 50); do xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || break; sleep 0.1; done
  ! xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || fail "Return did not close the error box"
  kill -0 "$CLOCK_PID" || fail "the clock did not carry on after the box"
  kill -KILL "$CLOCK_PID"
}

case_29_escape_closes_the_panel() {
  start_clock escape "$QUIET_SETTINGS"
  read -r wx wy < <(window_pos)
  local share
  click_at 40 90 3   # opens the panel
  screenshot "$E2E_TMP/escape-panel.png"
  share=$(python3 "$E2E_DIR/img.py" match "$E2E_TMP/escape-panel.png" "$wx" "$wy" "$RESOURCES/Z.bmp" 0 0)
  python3 -c "import sys; sys.exit(0 if $share >= 0.99 else 1)" || fail "the panel did not open"
  key Escape
  screenshot "$E2E_TMP/escape-closed.png"
  share=$(python3 "$E2E_DIR/img.py" match "$E2E_TMP/escape-closed.png" "$wx" "$wy" "$RESOURCES/Z.bmp" 0 0)
  note "after Escape: $share of the panel's pixels on screen"
  python3 -c "import sys; sys.exit(0 if $share < 0.5 else 1)" || fail "Escape did not close the panel"
  stop_clock
}

# On every workspace and in no taskbar or pager, as the window manager reads
# the window's states; with allDesktops=0 on one workspace, and a second start
# (from the launcher, with its startup id) brings it to the one shown now and
# activates it with the launcher's time, never a time of 0.
case_26_every_workspace_no_taskbar_and_a_second_start_from_another_workspace() {
  export XDG_RUNTIME_DIR="$E2E_TMP/runtime-workspaces"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  start_clock workspaces "$QUIET_SETTINGS"
  local states desktop
  if [ "$DESKTOP" = sway ]; then
    # sway keeps no X11 window states and shows no workspaces to X11
    # programs: its own tree says whether the clock is on every workspace.
    sleep 1
    local sticky
    sticky=$(swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("window") == int(sys.argv[1]): print(n.get("sticky")); return
    for c in n.get("nodes", []) + n.get("floating_nodes", []): walk(c)
walk(json.load(sys.stdin))' "$CLOCK_WID")
    note "sway: sticky $sticky"
    [ "$sticky" = True ] || fail "sway does not show the clock on every workspace"
    stop_clock
    return
  fi
  states=$(xprop -id "$CLOCK_WID" _NET_WM_STATE)
  desktop=$(xprop -id "$CLOCK_WID" _NET_WM_DESKTOP | awk '{print $NF}')
  note "$states; desktop $desktop"
  for state in SKIP_TASKBAR SKIP_PAGER ABOVE; do
    grep -q "_NET_WM_STATE_$state" <<<"$states" || fail "not $state"
  done
  # openbox has no sticky state: the workspace alone says it.
  ! xprop -root _NET_SUPPORTED | grep -q _NET_WM_STATE_STICKY || grep -q _NET_WM_STATE_STICKY <<<"$states" ||
    fail "not sticky"
  [ "$desktop" = 4294967295 ] || fail "not on every workspace"
  stop_clock

  start_clock one-workspace "${QUIET_SETTINGS}allDesktops=0"$'\n'
  states=$(xprop -id "$CLOCK_WID" _NET_WM_STATE)
  ! grep -q _NET_WM_STATE_STICKY <<<"$states" || fail "sticky with allDesktops=0"
  grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$states" || fail "in the taskbar with allDesktops=0"
  xdotool set_num_desktops 3 2>/dev/null || true
  sleep 0.3
  xdotool set_desktop 1
  sleep 0.5
  [ "$(xdotool get_desktop)" = 1 ] || fail "could not switch to the second workspace" || return 1
  local log_before=0 log=""
  [ -n "$SCREEN_DISPLAY" ] && log="$E2E_TMP/$DESKTOP.log" && log_before=$(wc -l <"$log")
  # A launcher's startup id carries the time of the user's click.
  local now
  now=$(python3 -c 'import time; print(int(time.monotonic() * 1000) & 0xffffffff)')
  DESKTOP_STARTUP_ID="e2e-launcher-$$_TIME$now" timeout 60 "$CLOCK_DIR/tokivu" >"$CLOCK_DIR/second.log" 2>&1 ||
    fail "the second start failed: $(cat "$CLOCK_DIR/second.log")"
  sleep 1
  desktop=$(xprop -id "$CLOCK_WID" _NET_WM_DESKTOP | awk '{print $NF}')
  note "after a second start on workspace 1: the clock on $desktop, active $(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}')"
  [ "$desktop" = 1 ] || fail "the second start did not bring the clock to the workspace shown"
  local user_time
  user_time=$(xprop -id "$CLOCK_WID" _NET_WM_USER_TIME | awk '{print $NF}')
  [ "$user_time" = "$now" ] || fail "the clock was raised at time $user_time, not the launcher's $now"
  xwininfo -id "$CLOCK_WID" | grep -q IsViewable || fail "the clock is not shown on the workspace"
  [ "$(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}')" = "$(printf '0x%x' "$CLOCK_WID")" ] ||
    fail "the clock was not activated"
  # And without a launcher: the X server's time.
  xdotool set_desktop 0
  sleep 0.3
  timeout 60 "$CLOCK_DIR/tokivu" >"$CLOCK_DIR/third.log" 2>&1 || fail "the third start failed"
  sleep 1
  [ "$(xprop -id "$CLOCK_WID" _NET_WM_DESKTOP | awk '{print $NF}')" = 0 ] ||
    fail "the third start did not bring the clock back to workspace 0"
  user_time=$(xprop -id "$CLOCK_WID" _NET_WM_USER_TIME | awk '{print $NF}')
  note "raised without a launcher at the X server's time $user_time"
  [ "$user_time" -gt 0 ] 2>/dev/null && [ "$user_time" != "$now" ] || fail "no time of the X server's"
  [ "$(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}')" = "$(printf '0x%x' "$CLOCK_WID")" ] ||
    fail "the clock was not activated at the X server's time"
  if [ -n "$log" ]; then
    ! tail -n +"$((log_before + 1))" "$log" | grep -i "timestamp of 0" ||
      fail "$DESKTOP saw an activation without a time"
  fi
  xdotool set_desktop 0
  stop_clock
}
WINDOW_MANAGER_CASES+=(case_26_every_workspace_no_taskbar_and_a_second_start_from_another_workspace)
