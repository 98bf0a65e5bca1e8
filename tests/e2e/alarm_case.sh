# The alarm at a time of day: its dialog (the A key, tokivu --alarm-dialog),
# an alarm set for the next minute that rings on time, and a clock stopped
# past its alarm that rings as soon as it runs again.

# The alarm dialog's window id once it shows (up to 10 s); nothing otherwise.
alarm_dialog() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^Set an alarm\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  printf '%s' "$id"
}

# Waits up to 5 s for the dialog to go.
dialog_closed() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^Set an alarm\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# The alarm the running clock tells.
told_alarm() { "$CLOCK_DIR/tokivu" --alarm; }

# Types into the dialog, which has the keyboard, as a user does.
type_into_dialog() {
  local dialog=$1
  shift
  for _ in $(seq 50); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$dialog" ] && break; sleep 0.1; done
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$dialog" ] ||
    fail "the dialog does not have the keyboard: $(xdotool getactivewindow getwindowname 2>&1)"
  on_screen xdotool "$@"
  sleep 0.3
}

case_74_alarm_dialog_from_the_a_key_and_from_the_command_line() {
  start_clock alarm_dialog $'[Tokivu]\nsound=0\nx_=400\ny_=300\n'
  key a
  local dialog
  dialog=$(alarm_dialog)
  [ -n "$dialog" ] || fail "A opened no dialog"
  # Just above the clock, not over it.
  local dialog_bottom clock_top
  dialog_bottom=$(xwininfo -id "$dialog" | awk '/Absolute upper-left Y/{y=$4} /Height/{h=$2} END{print y + h}')
  read -r _ clock_top < <(window_pos)
  [ "$dialog_bottom" -le "$clock_top" ] && [ "$dialog_bottom" -ge $((clock_top - 40)) ] ||
    fail "the dialog ends at $dialog_bottom, the clock begins at $clock_top"
  # Typed digits fill the hours, then the minutes; Enter is OK.
  type_into_dialog "$dialog" type --delay 120 0645
  type_into_dialog "$dialog" key Return
  dialog_closed || fail "Enter left the dialog open"
  [ "$(told_alarm)" = "alarm at 06:45" ] || fail "after 06:45 and Enter: $(told_alarm)"

  # Escape cancels, changing nothing; the dialog shows the alarm that is set.
  key a
  dialog=$(alarm_dialog)
  [ -n "$dialog" ] || fail "A opened no dialog the second time"
  type_into_dialog "$dialog" type --delay 120 0915
  type_into_dialog "$dialog" key Escape
  dialog_closed || fail "Escape left the dialog open"
  [ "$(told_alarm)" = "alarm at 06:45" ] || fail "Escape changed the alarm: $(told_alarm)"

  # The desktop entry's action "Set an alarm…", as the desktop runs it: the
  # same dialog, once however often it is asked for; "No alarm" clears.
  local action
  action=$(sed -n '/^\[Desktop Action set-alarm\]/,/^\[/s/^Exec=tokivu //p' \
    "$E2E_DIR/../../packaging/io.github.tokivu.Clock.desktop")
  [ -n "$action" ] || fail "the desktop entry has no action that sets an alarm"
  # shellcheck disable=SC2086
  "$CLOCK_DIR/tokivu" $action || fail "the desktop entry's action was not delivered"
  "$CLOCK_DIR/tokivu" --alarm-dialog || fail "a second --alarm-dialog was not delivered"
  dialog=$(alarm_dialog)
  [ -n "$dialog" ] || fail "--alarm-dialog opened no dialog"
  sleep 0.5
  [ "$(xdotool search --onlyvisible --name "^Set an alarm\$" | wc -l)" -eq 1 ] || fail "more than one dialog"
  type_into_dialog "$dialog" key alt+n
  dialog_closed || fail "No alarm left the dialog open"
  [ "$(told_alarm)" = "no alarm" ] || fail "No alarm left: $(told_alarm)"
  kill -0 "$CLOCK_PID" || fail "the clock ended with the dialog"
  stop_clock
}

case_75_alarm_dialog_option_starts_a_clock_with_it_open() {
  CLOCK_DIR="$E2E_TMP/alarm_dialog_first"
  mkdir -p "$CLOCK_DIR"
  cp "$TOKIVU" "$CLOCK_DIR/tokivu"
  printf '[Tokivu]\nsound=0\n' >"$CLOCK_DIR/Tokivu.ini"
  (cd "$CLOCK_DIR" && exec "$CLOCK_DIR/tokivu" --alarm-dialog >"$CLOCK_DIR/out.log" 2>&1) &
  CLOCK_PID=$!
  wait_for_window || fail "the clock window did not appear"
  local dialog
  dialog=$(alarm_dialog)
  [ -n "$dialog" ] || fail "the first start with --alarm-dialog showed no dialog"
  type_into_dialog "$dialog" type --delay 120 2359
  type_into_dialog "$dialog" key Return
  dialog_closed || fail "Enter left the dialog open"
  [ "$(told_alarm)" = "alarm at 23:59" ] || fail "after 23:59 and Enter: $(told_alarm)"
  stop_clock
}

# Prints "HH:MM EPOCH" of the next minute's start at least 15 s away, local time.
next_alarm_minute() {
  python3 -c "
import time
now = time.time()
start = (int(now) // 60 + 1) * 60
if start - now < 15: start += 60
print(time.strftime('%H:%M', time.localtime(start)), start)"
}

# Waits up to $1 seconds for an alarm stream at the sound server; prints the
# epoch it was first seen, or "none".
alarm_stream_seen() {
  local i
  for i in $(seq $(($1 * 10))); do
    if grep -q 'media.role = "alarm"' <<<"$(pactl list sink-inputs 2>/dev/null)"; then
      date +%s.%N
      return
    fi
    sleep 0.1
  done
  echo none
}

# The alarm's stream appears within $3 s, from half a second before the time
# $2 to $4 s after it, and its tone is heard (recorded to $5.raw).
expect_ringing() {
  local what=$1 due=$2 wait=$3 late=$4 seen
  seen=$(alarm_stream_seen "$wait")
  note "$what: due at $due, ringing from $seen"
  [ "$seen" != none ] || fail "$what did not ring"
  python3 -c "import sys; sys.exit(0 if -0.5 <= $seen - $due <= $late else 1)" ||
    fail "$what rang $(python3 -c "print(round($seen - $due, 2))") s from its time"
  record_sink 1 "$E2E_TMP/$5.raw"
  expect_tone "$E2E_TMP/$5.raw" 0.5 || fail "$what was not heard"
}

case_76_alarm_for_the_next_minute_rings_on_time_and_a_stopped_clock_at_once_after() {
  local quiet=$'[Tokivu]\nsound=0\nanaMode=0\ndigMode=0\n'
  start_clock alarm_paused "$quiet"
  write_alarm_wave "$CLOCK_DIR/Tokivu.wav" tone
  local paused_dir=$CLOCK_DIR paused_pid=$CLOCK_PID
  start_clock alarm_on_time "$quiet"
  write_alarm_wave "$CLOCK_DIR/Tokivu.wav" tone
  local hhmm due
  read -r hhmm due < <(next_alarm_minute)
  note "alarm at $hhmm"
  [ "$("$CLOCK_DIR/tokivu" --alarm "$hhmm")" = "alarm at $hhmm" ] || fail "--alarm $hhmm was not taken"
  [ "$("$paused_dir/tokivu" --alarm "$hhmm")" = "alarm at $hhmm" ] || fail "--alarm $hhmm was not taken"
  # Stopped as a suspend or SIGSTOP does, from before its alarm to after it.
  kill -STOP "$paused_pid"
  # Kept in the settings until it rang, so that a restart keeps it.
  grep -qx "alarm=$hhmm" "$CLOCK_DIR/Tokivu.ini" || fail "the settings do not keep the alarm: $(cat "$CLOCK_DIR/Tokivu.ini")"

  python3 -c "import time; time.sleep(max(0.0, $due - 5 - time.time()))"
  expect_ringing "the alarm at $hhmm" "$due" 15 3 on_time
  for _ in $(seq 30); do grep -q "^alarm=" "$CLOCK_DIR/Tokivu.ini" || break; sleep 0.1; done
  ! grep -q "^alarm=" "$CLOCK_DIR/Tokivu.ini" || fail "the alarm that rang is still in the settings"
  "$CLOCK_DIR/tokivu" --stop-alarm
  stop_clock

  local continued
  continued=$(date +%s.%N)
  kill -CONT "$paused_pid"
  expect_ringing "the clock continued past its alarm" "$continued" 10 2 continued
  "$paused_dir/tokivu" --stop-alarm
  CLOCK_DIR=$paused_dir CLOCK_PID=$paused_pid
  stop_clock
}
