# A ringing alarm on the desktop's notifications: a session bus of the case's
# own (dbus-daemon), a real notification service (dunst) on the test display,
# and dbus-monitor watching the calls. Uses the sound cases' recording and
# alarm-file helpers.

NOTIFY_LOG=""
# Starts a session bus, exported as DBUS_SESSION_BUS_ADDRESS, dunst on it
# unless $1 is "no-service", and a monitor of the notification calls into
# NOTIFY_LOG. Ended by stop_session_bus (the case sets it as its EXIT trap).
NOTIFY_PIDS=()
start_session_bus() {
  local started
  started=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no session bus" || return 1
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$started")
  NOTIFY_PIDS+=("$(sed -n 2p <<<"$started")")
  NOTIFY_LOG="$E2E_TMP/notifications-$BASHPID.log"
  dbus-monitor "interface='org.freedesktop.Notifications'" >"$NOTIFY_LOG" 2>&1 &
  NOTIFY_PIDS+=("$!")
  if [ "${1:-}" != no-service ]; then
    # A case may give dunst settings of its own.
    printf '%s' "${DUNST_SETTINGS:-}" >"$E2E_TMP/dunstrc"
    dunst -config "$E2E_TMP/dunstrc" >"$E2E_TMP/dunst.log" 2>&1 &
    NOTIFY_PIDS+=("$!")
    for _ in $(seq 100); do dunstctl is-paused >/dev/null 2>&1 && break; sleep 0.1; done
    dunstctl is-paused >/dev/null 2>&1 || fail "dunst did not start: $(cat "$E2E_TMP/dunst.log")" || return 1
  fi
  for _ in $(seq 50); do grep -q NameAcquired "$NOTIFY_LOG" && break; sleep 0.1; done
}
stop_session_bus() {
  local pid
  for pid in "${NOTIFY_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  NOTIFY_PIDS=()
}

# How many calls of the method $1 the monitor has seen.
calls_of() { grep -c "member=$1\$" "$NOTIFY_LOG" || true; }

# Waits up to 20 s for the calls of $1 to number more than $2.
wait_for_call() {
  for _ in $(seq 200); do
    [ "$(calls_of "$1")" -gt "$2" ] && return 0
    sleep 0.1
  done
  fail "no $1 call came: $(cat "$NOTIFY_LOG")"
}

# The arguments of the last Notify call.
last_notify() { awk '/member=Notify$/{n=""} {n = n $0 "\n"} END{printf "%s", n}' "$NOTIFY_LOG"; }

case_71_notification_while_ringing_its_stop_action_and_a_stop_that_closes_it() {
  trap stop_session_bus EXIT
  start_session_bus
  start_clock notify "$SOUND_ON_SETTINGS"
  write_alarm_wave "$CLOCK_DIR/Tokivu.wav" tone
  "$CLOCK_DIR/tokivu" --countdown 0:03 || fail "--countdown was not delivered"
  wait_for_call Notify 0
  local call
  call=$(last_notify)
  for expected in 'string "PUVELIchan Clock"' 'string "io.github.tokivu.Clock"' 'string "Countdown over"' \
    'string "stop"' 'string "Stop"' 'byte 2' 'int32 0'; do
    grep -qF "$expected" <<<"$call" || fail "the notification lacks $expected: $call"
  done
  [ "$(dunstctl count displayed)" -eq 1 ] || fail "dunst shows $(dunstctl count displayed) notifications"
  record_sink 1.5 "$E2E_TMP/notify_ringing.raw"
  expect_tone "$E2E_TMP/notify_ringing.raw" 0.5 || fail "the alarm did not ring"

  # The notification's action, as dunst invokes it for a click on it.
  dunstctl action 0
  wait_for_call CloseNotification 0
  record_sink 2.5 "$E2E_TMP/notify_stopped.raw"
  ! expect_tone "$E2E_TMP/notify_stopped.raw" 0.05 || fail "the alarm went on after the Stop action"
  expect_ticks "$E2E_TMP/notify_stopped.raw" 1

  # A stop from the command line closes it too.
  "$CLOCK_DIR/tokivu" --countdown 0:03
  wait_for_call Notify 1
  for _ in $(seq 50); do [ "$(dunstctl count displayed)" -eq 1 ] && break; sleep 0.1; done
  "$CLOCK_DIR/tokivu" --stop-alarm || fail "--stop-alarm was not delivered"
  wait_for_call CloseNotification 1
  for _ in $(seq 50); do [ "$(dunstctl count displayed)" -eq 0 ] && break; sleep 0.1; done
  [ "$(dunstctl count displayed)" -eq 0 ] || fail "the notification stayed after --stop-alarm"
  stop_clock
  [ ! -s "$CLOCK_DIR/out.log" ] || fail "the clock said: $(cat "$CLOCK_DIR/out.log")"
}

case_72_notification_says_the_alarm_file_could_not_be_played() {
  trap stop_session_bus EXIT
  start_session_bus
  start_clock notify_broken "$SOUND_ON_SETTINGS"
  write_alarm_wave "$CLOCK_DIR/Tokivu.wav" broken
  start_recording "$E2E_TMP/notify_broken.raw"
  "$CLOCK_DIR/tokivu" --countdown 0:03
  # The file is read as the bell starts: its failure is in the first
  # notification, or in a second call that replaces it.
  wait_for_call Notify 0
  for _ in $(seq 100); do grep -qF "could not be played" "$NOTIFY_LOG" && break; sleep 0.1; done
  sleep 2
  stop_recording
  local call
  call=$(last_notify)
  grep -qF "$CLOCK_DIR/Tokivu.wav could not be played (its data chunk runs past the end" <<<"$call" &&
    grep -qF "the built-in alarm rings instead." <<<"$call" || fail "the notification does not say why: $call"
  [ "$(dunstctl count displayed)" -eq 1 ] || fail "dunst shows $(dunstctl count displayed) notifications"
  "$CLOCK_DIR/tokivu" --stop-alarm
  wait_for_call CloseNotification 0
  stop_clock
  # The built-in alarm is the click looped: full-scale hits again and again.
  python3 - "$E2E_TMP/notify_broken.raw" <<'EOF' || fail "the broken file did not ring the built-in alarm"
import sys
d = open(sys.argv[1], 'rb').read()
hits = sum(1 for k in range(1, len(d)) if abs(d[k] - 128) >= 100 and abs(d[k - 1] - 128) < 100)
print("  %d full-scale attacks" % hits)
sys.exit(0 if hits >= 4 else 1)
EOF
}

case_73_without_a_notification_service_the_alarm_rings_and_nothing_is_said() {
  trap stop_session_bus EXIT
  local setup
  for setup in no-bus no-service; do
    [ "$setup" = no-bus ] || start_session_bus no-service
    start_clock "quiet_$setup" "$SOUND_ON_SETTINGS"
    write_alarm_wave "$CLOCK_DIR/Tokivu.wav" tone
    "$CLOCK_DIR/tokivu" --countdown 0:02
    sleep 3.5
    record_sink 1.5 "$E2E_TMP/quiet_$setup.raw"
    expect_tone "$E2E_TMP/quiet_$setup.raw" 0.5 || fail "$setup: the alarm did not ring"
    "$CLOCK_DIR/tokivu" --stop-alarm
    sleep 1
    stop_clock
    [ ! -s "$CLOCK_DIR/out.log" ] || fail "$setup: the clock said: $(cat "$CLOCK_DIR/out.log")"
  done
  [ "$(calls_of GetCapabilities)" -eq 1 ] || fail "the bus without a service was not asked"
}

# A session that names no bus: the clock launches none (the bus library would,
# at the first window, with a dbus-daemon that outlives the clock and a ~/.dbus
# in its HOME), neither at start nor when the alarm rings. Nor does root with
# a user's runtime folder (sudo -E), whose bus the library will not use for
# root. On a bare display of its own; whatever carries the mark put in the
# clock's environment after it ended was left behind by it.
case_77_a_clock_without_a_bus_launches_none() {
  local setup home mark left pid runtime="$E2E_TMP/others-runtime"
  for setup in none others; do
    if [ $setup = others ] && [ "$(id -u)" -ne 0 ]; then note "$setup: needs root to act as a second user: skipped"; continue; fi
    home="$E2E_TMP/no-bus-home-$setup" mark="tokivu-bus-probe-$$-$RANDOM"
    mkdir -p "$home"
    local as_run=(env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" TOKIVU_BUS_PROBE="$mark")
    if [ $setup = others ]; then
      mkdir -p "$runtime"
      python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$runtime/bus"
      chown -R 65534:65534 "$runtime" "$home"
      chmod 700 "$runtime"
      as_run+=(XDG_RUNTIME_DIR="$runtime")
    fi
    start_own_xvfb || return 1
    CLOCK_DIR="$E2E_TMP/no-bus-$setup"
    mkdir -p "$CLOCK_DIR"
    cp "$TOKIVU" "$CLOCK_DIR/tokivu"
    printf '%s' "$QUIET_SETTINGS" >"$CLOCK_DIR/Tokivu.ini"
    run_clock "${as_run[@]}" || { stop_own_display; return 1; }
    "${as_run[@]}" "$CLOCK_DIR/tokivu" --countdown 0:01
    sleep 3
    "${as_run[@]}" "$CLOCK_DIR/tokivu" --stop-alarm
    stop_clock
    stop_own_display
    left=$(grep -lsxzF "TOKIVU_BUS_PROBE=$mark" /proc/[0-9]*/environ | cut -d/ -f3 || true)
    if [ -n "$left" ]; then
      fail "$setup: the clock without a bus left behind: $(ps -o pid=,args= -p "$(echo $left | tr " " ,)")" || true
      for pid in $left; do kill "$pid" 2>/dev/null || true; done
      return 1
    fi
    [ ! -e "$home/.dbus" ] || fail "$setup: the clock without a bus made $home/.dbus"
  done
}
