# The alarm at a time of day: set for the next minute it rings on time, and
# a clock stopped past its alarm rings as soon as it runs again.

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

  local seen
  python3 -c "import time; time.sleep(max(0.0, $due - 5 - time.time()))"
  seen=$(alarm_stream_seen 15)
  note "due at $due, ringing from $seen"
  [ "$seen" != none ] || fail "the alarm did not ring at $hhmm"
  python3 -c "import sys; sys.exit(0 if -0.5 <= $seen - $due <= 3 else 1)" ||
    fail "the alarm rang $(python3 -c "print(round($seen - $due, 2))") s from its time"
  record_sink 1 "$E2E_TMP/on_time.raw"
  expect_tone "$E2E_TMP/on_time.raw" 0.5 || fail "the alarm was not heard"
  "$CLOCK_DIR/tokivu" --stop-alarm
  stop_clock

  local continued
  continued=$(date +%s.%N)
  kill -CONT "$paused_pid"
  seen=$(alarm_stream_seen 10)
  note "continued at $continued, ringing from $seen"
  [ "$seen" != none ] || fail "the clock stopped past its alarm did not ring"
  python3 -c "import sys; sys.exit(0 if $seen - $continued <= 2 else 1)" ||
    fail "the continued clock rang $(python3 -c "print(round($seen - $continued, 2))") s after"
  record_sink 1 "$E2E_TMP/continued.raw"
  expect_tone "$E2E_TMP/continued.raw" 0.5 || fail "the continued clock's alarm was not heard"
  "$paused_dir/tokivu" --stop-alarm
  CLOCK_DIR=$paused_dir CLOCK_PID=$paused_pid
  stop_clock
}
