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

# Missed alarms, a tap that stops, snooze, repeating alarms and the hourly
# chime. The session bus and dunst come from the notification cases, the
# recording and alarm-file helpers from the sound cases.

FAKETIME_LIBRARY=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
QUIET_SETTINGS=$'[Tokivu]\nsound=0\nanaMode=0\ndigMode=0\n'

# Starts a clock in a fresh folder $1 with settings $2, its alarm sound the
# test tone, its wall clock faked by libfaketime as $3 says ("+2h", or
# "@2026-12-18 10:59:50" to start at that moment and run on from there).
start_clock_at() {
  CLOCK_DIR="$E2E_TMP/$1"
  mkdir -p "$CLOCK_DIR"
  cp "$TOKIVU" "$CLOCK_DIR/tokivu"
  printf '%s' "$2" >"$CLOCK_DIR/Tokivu.ini"
  write_alarm_wave "$CLOCK_DIR/Tokivu.wav" tone
  # Timers run on the real monotonic clock: only the time of day is faked.
  run_clock env LD_PRELOAD="$FAKETIME_LIBRARY" FAKETIME="$3" FAKETIME_DONT_FAKE_MONOTONIC=1
}

# Whether the process $2 has a stream of the role $1 at the sound server.
has_stream() {
  pactl list sink-inputs 2>/dev/null | awk -v role="$1" -v pid="$2" '
    /^Sink Input #/ { if (r && p) found = 1; r = 0; p = 0 }
    index($0, "media.role = \"" role "\"") { r = 1 }
    index($0, "application.process.id = \"" pid "\"") { p = 1 }
    END { if (r && p) found = 1; exit !found }'
}

# Waits up to $3 s for has_stream $1 $2 to be $4 (yes or no).
wait_stream() {
  local i
  for i in $(seq $(($3 * 10))); do
    if has_stream "$1" "$2"; then [ "$4" = yes ] && return 0; else [ "$4" = no ] && return 0; fi
    sleep 0.1
  done
  return 1
}

# The running clock's answer to --alarm.
told() { "$CLOCK_DIR/tokivu" "$@"; }

case_120_alarm_passed_while_no_clock_ran_rings_at_a_start_soon_after_and_later_is_missed() {
  trap stop_session_bus EXIT
  start_session_bus
  # A restart 10 s after the alarm's minute: it rings at once.
  local hhmm day
  read -r hhmm day < <(python3 -c "import time; print(time.strftime('%H:%M %Y-%m-%d', time.localtime(time.time() - 10)))")
  start_clock_at restart_soon "$QUIET_SETTINGS"$'alarm='"$hhmm"$'\nalarmDue='"$day"$'\n' "+0"
  wait_stream alarm "$CLOCK_PID" 5 yes || fail "a start 10 s after the alarm at $hhmm did not ring"
  wait_for_call Notify 0
  grep -qF "string \"Alarm at $hhmm\"" <<<"$(last_notify)" || fail "the notification does not say what rings: $(last_notify)"
  [ "$(told --stop-alarm)" = "alarm stopped" ] || fail "--stop-alarm did not say what it stopped"
  [ "$(told --stop-alarm)" = "nothing was ringing" ] || fail "a second --stop-alarm did not say nothing rang"
  ! grep -q "^alarm" "$CLOCK_DIR/Tokivu.ini" || fail "the alarm that rang is still set: $(cat "$CLOCK_DIR/Tokivu.ini")"
  stop_clock

  # Set for two minutes from now, and the clock starts two hours later: it
  # tells that it was missed, rings nothing, and the alarm is gone.
  read -r hhmm day < <(python3 -c "import time; print(time.strftime('%H:%M %Y-%m-%d', time.localtime(time.time() + 120)))")
  local notes
  notes=$(calls_of Notify)
  start_clock_at start_late "$QUIET_SETTINGS"$'alarm='"$hhmm"$'\nalarmDue='"$day"$'\n' "+2h"
  wait_for_call Notify "$notes"
  grep -qF "string \"Missed alarm at $hhmm\"" <<<"$(last_notify)" || fail "no missed alarm was told: $(last_notify)"
  for _ in $(seq 50); do [ "$(dunstctl count displayed)" -ge 1 ] && break; sleep 0.1; done
  [ "$(dunstctl count displayed)" -ge 1 ] || fail "dunst shows no notification"
  ! wait_stream alarm "$CLOCK_PID" 3 yes || fail "a missed alarm rang"
  for _ in $(seq 30); do grep -q "^alarm" "$CLOCK_DIR/Tokivu.ini" || break; sleep 0.1; done
  ! grep -q "^alarm" "$CLOCK_DIR/Tokivu.ini" || fail "the missed alarm is still set: $(cat "$CLOCK_DIR/Tokivu.ini")"
  [ "$(told --alarm)" = "no alarm" ] || fail "--alarm after a missed alarm: $(told --alarm)"
  stop_clock
  # Without a clock, --alarm tells what the settings keep.
  printf '%s' "$QUIET_SETTINGS"$'alarm=06:30\nalarmDays=weekdays\n' >"$CLOCK_DIR/Tokivu.ini"
  grep -q "^alarm at 06:30, weekdays (kept in $CLOCK_DIR/Tokivu.ini; no clock is running" <<<"$(told --alarm)" ||
    fail "--alarm without a clock: $(told --alarm)"
}

case_121_alarm_a_tap_on_the_clock_stops_it_and_a_drag_does_not() {
  trap stop_session_bus EXIT
  start_session_bus
  start_clock_at tap "$QUIET_SETTINGS" "+0"
  [ "$(told --countdown 0:02)" = "countdown 0:02 set" ] || fail "--countdown did not say what it set"
  wait_stream alarm "$CLOCK_PID" 10 yes || fail "the countdown did not ring"
  wait_for_call Notify 0
  grep -qF "click the clock" <<<"$(last_notify)" || fail "the notification does not say a click stops it: $(last_notify)"
  drag_window_by 60 30 >/dev/null
  sleep 1
  has_stream alarm "$CLOCK_PID" || fail "a drag stopped the alarm"
  click_at 94 80 1
  wait_stream alarm "$CLOCK_PID" 5 no || fail "a tap did not stop the alarm"
  wait_for_call CloseNotification 0
  for _ in $(seq 50); do [ "$(dunstctl count displayed)" -eq 0 ] && break; sleep 0.1; done
  [ "$(dunstctl count displayed)" -eq 0 ] || fail "the notification stayed after the tap"
  stop_clock
}

case_122_alarm_snooze_by_the_notification_and_by_the_command_line_rings_again() {
  trap stop_session_bus EXIT
  # dunst's menu of actions, answered as a user picks Snooze in it.
  printf '#!/bin/sh\ngrep -m1 Snooze\n' >"$E2E_TMP/pick_snooze"
  chmod +x "$E2E_TMP/pick_snooze"
  DUNST_SETTINGS=$'[global]\n    dmenu = '"$E2E_TMP/pick_snooze"$'\n'
  start_session_bus
  start_clock_at snooze "$QUIET_SETTINGS"$'snooze=1\n' "+0"
  told --countdown 0:02 >/dev/null
  wait_stream alarm "$CLOCK_PID" 10 yes || fail "the countdown did not ring"
  wait_for_call Notify 0
  grep -qF 'string "snooze"' <<<"$(last_notify)" || fail "the notification has no Snooze action: $(last_notify)"
  local snoozed
  snoozed=$(date +%s)
  dunstctl context
  wait_stream alarm "$CLOCK_PID" 5 no || fail "the Snooze action did not stop the alarm"
  wait_for_call CloseNotification 0
  grep -q "^snoozed: rings again at " <<<"$(told --alarm)" || fail "--alarm while snoozed: $(told --alarm)"
  wait_stream alarm "$CLOCK_PID" 70 yes || fail "the snoozed countdown did not ring again"
  note "rang again $(($(date +%s) - snoozed)) s after the Snooze action"
  [ $(($(date +%s) - snoozed)) -ge 55 ] || fail "it rang again before its minute"

  grep -q "^countdown snoozed: rings again at " <<<"$(told --snooze)" || fail "--snooze did not say when it rings"
  wait_stream alarm "$CLOCK_PID" 5 no || fail "--snooze did not stop the alarm"
  wait_stream alarm "$CLOCK_PID" 70 yes || fail "the countdown snoozed by --snooze did not ring again"
  [ "$(told --stop-alarm)" = "countdown stopped" ] || fail "--stop-alarm after the snooze"
  [ "$(told --snooze)" = "nothing was ringing" ] || fail "--snooze with nothing ringing"
  stop_clock
}

case_123_alarm_that_repeats_daily_stays_set_after_it_rang() {
  local today
  today=$(date +%Y-%m-%d)
  start_clock_at repeat "$QUIET_SETTINGS" "@$today 06:59:45"
  [ "$(told --alarm 07:00 --repeat daily)" = "alarm at 07:00, daily" ] || fail "--repeat daily was not taken"
  grep -qx "alarmDays=daily" "$CLOCK_DIR/Tokivu.ini" || fail "the settings do not keep the days: $(cat "$CLOCK_DIR/Tokivu.ini")"
  wait_stream alarm "$CLOCK_PID" 30 yes || fail "the daily alarm did not ring at 07:00"
  told --stop-alarm >/dev/null
  [ "$(told --alarm)" = "alarm at 07:00, daily" ] || fail "after ringing: $(told --alarm)"
  local tomorrow
  tomorrow=$(date -d "$today + 1 day" +%Y-%m-%d)
  for _ in $(seq 30); do grep -qx "alarmDue=$tomorrow" "$CLOCK_DIR/Tokivu.ini" && break; sleep 0.1; done
  grep -qx "alarm=07:00" "$CLOCK_DIR/Tokivu.ini" && grep -qx "alarmDue=$tomorrow" "$CLOCK_DIR/Tokivu.ini" ||
    fail "the settings do not keep it for tomorrow: $(cat "$CLOCK_DIR/Tokivu.ini")"
  # --repeat goes with a time only.
  local status=0
  "$CLOCK_DIR/tokivu" --alarm off --repeat daily 2>/dev/null || status=$?
  [ "$status" -eq 2 ] || fail "--repeat without a time gave status $status"
  [ "$(told --alarm off)" = "no alarm" ] || fail "--alarm off did not clear the repeating alarm"
  stop_clock
}

case_124_alarm_chime_at_the_full_hour_only_when_on() {
  local today
  today=$(date +%Y-%m-%d)
  start_clock_at chime_off "$QUIET_SETTINGS" "@$today 10:59:50"
  local off_pid=$CLOCK_PID off_dir=$CLOCK_DIR
  start_clock_at chime_on "$QUIET_SETTINGS"$'chime=1\n' "@$today 10:59:50"
  local started
  started=$(date +%s)
  ! has_stream event "$CLOCK_PID" || fail "the chime sounded before the hour"
  start_recording "$E2E_TMP/chime.raw"
  wait_stream event "$CLOCK_PID" 20 yes || fail "no chime at 11:00"
  note "chimed $(($(date +%s) - started)) s after the start at 10:59:50"
  sleep 2.5
  stop_recording
  python3 - "$E2E_TMP/chime.raw" <<'PY' || fail "the chime was not heard"
import sys
d = open(sys.argv[1], 'rb').read()
loud = sum(1 for b in d if abs(b - 128) >= 20)
print("  %.2f s of the chime over a fifth of full scale" % (loud / 22050))
sys.exit(0 if loud >= 2205 else 1)
PY
  ! has_stream event "$off_pid" || fail "the clock without chime=1 chimed"
  stop_clock
  CLOCK_DIR=$off_dir CLOCK_PID=$off_pid
  stop_clock
  # The H key turns it off; tokivu --chime on again. (Keys do not reach a
  # clock under libfaketime: this one tells the real time.)
  start_clock chime_key "$QUIET_SETTINGS"$'chime=1\n'
  key h
  for _ in $(seq 30); do grep -q "^chime=1" "$CLOCK_DIR/Tokivu.ini" || break; sleep 0.1; done
  ! grep -q "^chime=1" "$CLOCK_DIR/Tokivu.ini" || fail "H did not turn the chime off"
  [ "$(told --chime on)" = "chime on: it sounds at every full hour" ] || fail "--chime on was not taken"
  grep -q "^chime=1" "$CLOCK_DIR/Tokivu.ini" || fail "--chime on is not kept"
  stop_clock
}

case_125_alarm_dialog_day_toggles_make_it_repeat() {
  start_clock alarm_days "$QUIET_SETTINGS"
  key a
  local dialog
  dialog=$(alarm_dialog)
  [ -n "$dialog" ] || fail "A opened no dialog"
  # Typed as a user does: the time, then Tab to Monday and Friday and Space.
  type_into_dialog "$dialog" type --delay 120 0700
  type_into_dialog "$dialog" key --delay 120 Tab space Tab Tab Tab Tab space Return
  dialog_closed || fail "Enter left the dialog open"
  [ "$(told --alarm)" = "alarm at 07:00, mon,fri" ] || fail "the day toggles set: $(told --alarm)"
  grep -qx "alarmDays=mon,fri" "$CLOCK_DIR/Tokivu.ini" || fail "the settings do not keep the days: $(cat "$CLOCK_DIR/Tokivu.ini")"
  # Opened again it shows them; unticked, the alarm rings once.
  key a
  dialog=$(alarm_dialog)
  [ -n "$dialog" ] || fail "A opened no dialog the second time"
  type_into_dialog "$dialog" type --delay 120 0700
  type_into_dialog "$dialog" key --delay 120 Tab space Tab Tab Tab Tab space Return
  dialog_closed || fail "Enter left the dialog open"
  [ "$(told --alarm)" = "alarm at 07:00" ] || fail "unticked days left: $(told --alarm)"
  ! grep -q "^alarmDays" "$CLOCK_DIR/Tokivu.ini" || fail "the days stayed in the settings"
  stop_clock
}
