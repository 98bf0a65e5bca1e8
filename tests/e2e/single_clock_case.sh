# One clock per settings folder: a later start brings the running clock to the
# front and ends; starts at the same moment leave one clock; a clock killed
# with SIGKILL blocks no later start; the channel survives what else may
# connect to it. Each case has a runtime folder of its own, so that the
# channel's files there are its clock's.

# The clocks running from $CLOCK_DIR, and their visible windows.
clock_processes() { pgrep -fc "^$CLOCK_DIR/tokivu\$" || true; }
clock_windows() { { xdotool search --onlyvisible --name "PUVELIchan Clock" 2>/dev/null || true; } | wc -l; }

own_runtime_folder() {
  export XDG_RUNTIME_DIR="$E2E_TMP/runtime-$1"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# Starts $CLOCK_DIR/tokivu again and expects it to hand over and exit 0.
second_start_exits() {
  local status=0
  timeout 60 "$CLOCK_DIR/tokivu" >"$CLOCK_DIR/second.log" 2>&1 || status=$?
  [ "$status" = 0 ] || fail "the second start exited $status: $(cat "$CLOCK_DIR/second.log")"
}

active_window() { xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}'; }

case_24_a_second_start_brings_the_running_clock_to_the_front() {
  own_runtime_folder raise
  start_clock raise "$QUIET_SETTINGS"
  xmessage -geometry 400x300+0+0 "in front of the clock" >/dev/null 2>&1 &
  local other_pid=$! other=""
  E2E_PIDS+=("$other_pid")
  for _ in $(seq 100); do other=$(xdotool search --name '^xmessage$' 2>/dev/null | head -1 || true); [ -n "$other" ] && break; sleep 0.1; done
  xdotool windowactivate --sync "$other"
  [ "$(active_window)" = "$(printf '0x%x' "$other")" ] || fail "the other window did not get the focus"

  second_start_exits
  sleep 0.5
  note "clocks: $(clock_processes) processes, $(clock_windows) windows; active: $(active_window)"
  [ "$(clock_processes)" = 1 ] && [ "$(clock_windows)" = 1 ] || fail "the second start left a second clock"
  [ "$(active_window)" = "$(printf '0x%x' "$CLOCK_WID")" ] || fail "the running clock was not activated"

  # Minimised (as from a taskbar), it comes back.
  xdotool windowminimize --sync "$CLOCK_WID"
  second_start_exits
  for _ in $(seq 50); do xwininfo -id "$CLOCK_WID" | grep -q IsViewable && break; sleep 0.1; done
  xwininfo -id "$CLOCK_WID" | grep -q IsViewable || fail "the minimised clock was not brought back"
  [ "$(active_window)" = "$(printf '0x%x' "$CLOCK_WID")" ] || fail "the restored clock was not activated"

  # A copy with settings of its own is a clock of its own.
  local first_dir=$CLOCK_DIR first_pid=$CLOCK_PID
  start_clock raise-other "$QUIET_SETTINGS"
  [ "$(clock_windows)" = 2 ] || fail "a copy in another folder did not start its own clock"
  stop_clock
  CLOCK_DIR=$first_dir CLOCK_PID=$first_pid
  stop_clock
  kill "$other_pid"
  [ -z "$(ls -A "$XDG_RUNTIME_DIR" | grep socket)" ] || fail "an ended clock left its socket: $(ls "$XDG_RUNTIME_DIR")"
}

case_25_five_starts_at_once_and_a_start_after_kill_9_leave_one_clock() {
  own_runtime_folder five
  CLOCK_DIR="$E2E_TMP/five"
  mkdir -p "$CLOCK_DIR"
  cp "$TOKIVU" "$CLOCK_DIR/tokivu"
  printf '%s' "$QUIET_SETTINGS" >"$CLOCK_DIR/Tokivu.ini"
  local i ended
  for i in 1 2 3 4 5; do
    (cd "$CLOCK_DIR" && "$CLOCK_DIR/tokivu" >"$CLOCK_DIR/start-$i.log" 2>&1; echo $? >"$CLOCK_DIR/status-$i") &
    E2E_PIDS+=($!)
  done
  # Four of them hand over to the fifth and end.
  for _ in $(seq 600); do
    ended=$(ls "$CLOCK_DIR" | grep -c '^status-' || true)
    [ "$ended" -ge 4 ] && break
    sleep 0.1
  done
  wait_for_window || fail "no clock window appeared" || return 1
  sleep 1
  note "ended: $(cat "$CLOCK_DIR"/status-* | tr '\n' ' '); clocks: $(clock_processes) processes, $(clock_windows) windows"
  [ "$(cat "$CLOCK_DIR"/status-* | tr -d '\n')" = 0000 ] || fail "not four starts ended with status 0: $(cat "$CLOCK_DIR"/start-*.log)"
  [ "$(clock_processes)" = 1 ] && [ "$(clock_windows)" = 1 ] || fail "five starts did not leave exactly one clock"

  # SIGKILL leaves the socket and the lock file behind: neither blocks the next start.
  CLOCK_PID=$(pgrep -f "^$CLOCK_DIR/tokivu\$")
  kill -9 "$CLOCK_PID"
  for _ in $(seq 50); do kill -0 "$CLOCK_PID" 2>/dev/null || break; sleep 0.1; done
  for _ in $(seq 50); do [ "$(clock_windows)" = 0 ] && break; sleep 0.1; done
  ls "$XDG_RUNTIME_DIR"/tokivu-*.socket >/dev/null || fail "no socket left behind: the case shows nothing"
  run_clock || return 1
  [ "$(clock_processes)" = 1 ] || fail "the start after kill -9 did not become the clock"
  second_start_exits
  [ "$(clock_processes)" = 1 ] && [ "$(clock_windows)" = 1 ] || fail "the clock after kill -9 does not answer later starts"
  stop_clock
}

# Whatever else connects to the channel gets a one-line refusal, and a sender
# that says nothing keeps no later start waiting.
case_26_the_channel_refuses_what_it_does_not_understand() {
  own_runtime_folder refuse
  start_clock refuse "$QUIET_SETTINGS"
  local socket
  socket=$(ls "$XDG_RUNTIME_DIR"/tokivu-*.socket)
  python3 - "$socket" <<'PY' || fail "the channel's refusals are not as expected"
import socket, struct, sys

def exchange(payload=None, header=None):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(20)
    s.connect(sys.argv[1])
    s.sendall(header if header is not None else struct.pack(">I", len(payload)) + payload)
    reply = b""
    while chunk := s.recv(4096):
        reply += chunk
    return reply[4:].decode()

silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
silent.connect(sys.argv[1])
cases = [
    (exchange(header=struct.pack(">I", 1 << 30)), "failed\0the request is too long"),
    (exchange(b"GET / HTTP/1.0\r\n\r\n"), "failed\0not a request this clock understands"),
    (exchange(b"tokivu-request-1\0"), "failed\0not a request this clock understands"),
    (exchange(b"tokivu-request-1\0bogus\0x"), "failed\0the running clock does not know the command 'bogus'"),
    (exchange(b"tokivu-request-1\0raise\0x"), "failed\0raise takes nothing, or startup-id or activation-token and its text"),
    (exchange(b"tokivu-request-1\0raise"), "done\0"),
]
for got, expected in cases:
    print("  reply:", repr(got))
    if got != expected:
        sys.exit(f"expected {expected!r}")
PY
  second_start_exits
  [ "$(clock_processes)" = 1 ] || fail "the clock did not survive what connected to it"
  stop_clock
}

# Opens $2 connections to the socket $1 and holds them (those the clock lets
# go as well) until the file $3 appears; says "ready" in $3.ready once all
# are made. Its own limit on open files is raised to hold them all.
hold_connections() {
  python3 - "$@" <<'PY' &
import os, resource, signal, socket, sys, time

def give_up(*_):
    raise TimeoutError()
signal.signal(signal.SIGALRM, give_up)
path, count, done = sys.argv[1], int(sys.argv[2]), sys.argv[3]
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 64)), hard))
held = []
for _ in range(count):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    # Blocking: waits while the clock's queue of connections is full, as a
    # flood does; a clock that no longer takes any refuses it at once.
    signal.alarm(5)
    try:
        s.connect(path)
    except (OSError, TimeoutError):
        pass
    signal.alarm(0)
    held.append(s)
open(done + ".ready", "w").close()
deadline = time.monotonic() + 120
while not os.path.exists(done) and time.monotonic() < deadline:
    time.sleep(0.1)
PY
  E2E_PIDS+=($!)
}

# A burst of idle connections, more than a process may have files open
# (1024 on many systems, and no more to raise it to), neither stops the
# clock listening nor keeps a later start waiting: the oldest idle ones are
# let go. Also with a limit lower than the clock's own bound on connections,
# where accepting runs out of descriptors.
case_22_a_burst_of_idle_connections_keeps_no_start_waiting() {
  own_runtime_folder burst
  local limit socket started took status
  for limit in 1024:1024 60:60; do
    CLOCK_DIR="$E2E_TMP/burst-${limit%%:*}"
    mkdir -p "$CLOCK_DIR"
    cp "$TOKIVU" "$CLOCK_DIR/tokivu"
    printf '%s' "$QUIET_SETTINGS" >"$CLOCK_DIR/Tokivu.ini"
    run_clock prlimit --nofile="$limit" -- || return 1
    socket=$(ls "$XDG_RUNTIME_DIR"/tokivu-*.socket | head -1)
    hold_connections "$socket" 1100 "$CLOCK_DIR/burst-done"
    for _ in $(seq 300); do [ -e "$CLOCK_DIR/burst-done.ready" ] && break; sleep 0.1; done
    [ -e "$CLOCK_DIR/burst-done.ready" ] || fail "the burst of connections was not made" || return 1
    sleep 1
    started=$(date +%s%N)
    status=0
    timeout 60 "$CLOCK_DIR/tokivu" >"$CLOCK_DIR/second.log" 2>&1 || status=$?
    took=$((($(date +%s%N) - started) / 1000000))
    touch "$CLOCK_DIR/burst-done"
    note "open files $limit (soft:hard): a start after 1100 connections ended with status $status in $took ms"
    [ "$status" = 0 ] || fail "the start after the burst exited $status: $(cat "$CLOCK_DIR/second.log")"
    [ "$(clock_processes)" = 1 ] || fail "the burst left no clock or a second one"
    grep -v "^$" "$CLOCK_DIR/out.log" | grep -q . && note "the clock said: $(cat "$CLOCK_DIR/out.log")"
    stop_clock
  done
}

# Another user who made /tmp/tokivu-<uid> first (an open folder, a link, a
# file) does not make two clocks of two starts: the channel goes to a private
# folder in the user's cache folder, and the clock says so once. The clock
# runs as nobody, the squatter is root.
case_23_a_folder_in_tmp_taken_by_another_user_still_gives_one_clock() {
  if [ "$(id -u)" -ne 0 ]; then note "needs root to act as a second user: skipped"; return 0; fi
  local squat=/tmp/tokivu-65534 home="$E2E_TMP/squat-home" kind status
  if [ -e "$squat" ] || [ -L "$squat" ]; then note "$squat is in use on this machine: skipped"; return 0; fi
  # Whatever becomes of the case, the squat goes (the case runs in a subshell of its own).
  trap 'rm -rf /tmp/tokivu-65534' EXIT
  chmod 711 "$E2E_TMP"
  mkdir -p "$home" "$E2E_TMP/squat-target"
  chmod 777 "$E2E_TMP/squat-target"
  chown 65534:65534 "$home"
  local as_nobody=(env -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME -u XDG_CONFIG_HOME HOME="$home"
    PULSE_SERVER="unix:$home/no-sound-server" setpriv --reuid=65534 --regid=65534 --clear-groups --)
  for kind in folder link file; do
    case $kind in
      folder) mkdir -m 777 "$squat" ;;
      link) ln -s "$E2E_TMP/squat-target" "$squat" ;;
      file) touch "$squat" ;;
    esac
    CLOCK_DIR="$E2E_TMP/squat-$kind"
    mkdir -p "$CLOCK_DIR"
    cp "$TOKIVU" "$CLOCK_DIR/tokivu"
    run_clock "${as_nobody[@]}" || return 1
    status=0
    (cd "$CLOCK_DIR" && timeout 60 "${as_nobody[@]}" "$CLOCK_DIR/tokivu" >"$CLOCK_DIR/second.log" 2>&1) || status=$?
    sleep 0.5
    note "$kind: second start $status; clocks: $(clock_processes); the clock said: $(cat "$CLOCK_DIR/out.log")"
    [ "$status" = 0 ] || fail "$kind: the second start exited $status: $(cat "$CLOCK_DIR/second.log")"
    [ "$(clock_processes)" = 1 ] || fail "$kind: two starts did not leave one clock"
    [ "$(grep -c "is not this user's own private folder" "$CLOCK_DIR/out.log")" = 1 ] ||
      fail "$kind: the clock did not say once where its channel went"
    ls "$home/.cache/tokivu/"tokivu-*.socket >/dev/null 2>&1 || fail "$kind: no channel in the cache folder"
    [ "$(stat -c '%a %u' "$home/.cache/tokivu")" = "700 65534" ] || fail "$kind: the cache folder's channel folder is not private"
    [ -z "$(ls -A "$E2E_TMP/squat-target")" ] || fail "$kind: the clock wrote through the link"
    stop_clock
    rm -rf "$squat"
  done
}
