# Shared steps of the end-to-end cases: a real X server with a window
# manager, a real sound server, the clock run from a temporary folder, and
# screenshots. Sourced by tests/e2e/run; every case is a function of its own.

E2E_TMP=$(mktemp -d /tmp/tokivu-e2e.XXXXXX)
E2E_PIDS=()
# Process groups: a compositor with its session bus, XWayland and helpers.
E2E_GROUPS=()
# Folders a case made outside E2E_TMP, removed with it.
E2E_OTHER_DIRS=()
ROOT_COLOR="#20a040"   # what lies beneath the clock under openbox
# What the screen shows where no window is, to tell a see-through corner.
BACKGROUND="$E2E_TMP/root.png"

# The clock's window lives on DISPLAY; the user sees it and works the mouse
# and keyboard on the screen. Under openbox they are one X server. Under a
# Wayland compositor the clock is on the compositor's XWayland, and the
# screen is SCREEN_DISPLAY, the Xvfb that shows the compositor's output at
# its top left, so the same coordinates hold on both, and input goes through
# the compositor as a user's does.
SCREEN_DISPLAY=""
on_screen() { DISPLAY=${SCREEN_DISPLAY:-$DISPLAY} "$@"; }

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_GROUPS[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
  pulseaudio --kill 2>/dev/null || true
  wait 2>/dev/null || true
  chmod -R u+w "$E2E_TMP" 2>/dev/null  # a case may leave read-only folders
  rm -rf "$E2E_TMP" "${E2E_OTHER_DIRS[@]}"
}

fail() { echo "FAIL: $*" >&2; return 1; }
note() { echo "  $*"; }

# A free display number from $1 to $2, Xvfb on it with any further
# arguments; sets DISPLAY and STARTED_PID.
xvfb_on_free_display() {
  local n first=$1 last=$2
  shift 2
  for n in $(seq "$first" "$last"); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
  export DISPLAY=":$n"
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp "$@" >"$E2E_TMP/xvfb-$n.log" 2>&1 &
  STARTED_PID=$!
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb $* did not start"
}

# openbox managing DISPLAY, the root painted after it; sets STARTED_PID.
openbox_with_root() {
  openbox >"$E2E_TMP/openbox-${DISPLAY#:}.log" 2>&1 &
  STARTED_PID=$!
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  sleep 0.3
  paint_root
}

# The shared display: Xvfb, openbox managing it, the root painted.
start_x() {
  local started=0
  xvfb_on_free_display 90 140 && started=1
  E2E_PIDS+=("$STARTED_PID")
  [ $started = 1 ] || return 1
  openbox_with_root
  E2E_PIDS+=("$STARTED_PID")
}

# The shared display under a desktop: openbox on Xvfb, or GNOME's mutter,
# KDE's kwin or sway as the Wayland compositor of a session, with the clock on
# their XWayland.
start_desktop() {
  case $1 in
    openbox) start_x ;;
    mutter | kwin | sway)
      local started=0
      xvfb_on_free_display 90 140 && started=1
      E2E_PIDS+=("$STARTED_PID")
      [ $started = 1 ] || return 1
      start_compositor_on_display "$1" && started=2
      E2E_GROUPS+=("$STARTED_PID")
      [ $started = 2 ]
      ;;
    *) fail "no desktop called $1" ;;
  esac
}

# Starts a Wayland compositor ($1: mutter, kwin, sway or weston) with XWayland in a
# window on the Xvfb of DISPLAY, then points DISPLAY at its XWayland and
# SCREEN_DISPLAY at that Xvfb; sets STARTED_PID to its process group and
# takes a picture of the empty screen as BACKGROUND.
start_compositor_on_display() {
  local name=$1 envfile="$E2E_TMP/$1-session.env" socket="tokivu-e2e-$1-$$"
  SCREEN_DISPLAY=$DISPLAY
  # mutter and kwin start this client with the session's environment: it
  # tells which display their XWayland is, then waits with them.
  printf '#!/bin/sh\nenv >"%s.part" && mv "%s.part" "%s"\nexec sleep infinity\n' \
    "$envfile" "$envfile" "$envfile" >"$E2E_TMP/report-session"
  chmod +x "$E2E_TMP/report-session"
  # In a group of their own, so that one signal ends the compositor with its
  # session bus, XWayland and that client.
  case $name in
    mutter)
      setsid env MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 dbus-run-session -- \
        mutter --nested --wayland-display="$socket" -- "$E2E_TMP/report-session" \
        >"$E2E_TMP/mutter.log" 2>&1 &
      ;;
    kwin)
      # A copy, because the installed binary carries a file capability that
      # a container may refuse to execute.
      mkdir -p "$E2E_TMP/kwin-bin"
      cp /usr/bin/kwin_wayland "$E2E_TMP/kwin-bin/kwin_wayland"
      setsid dbus-run-session -- "$E2E_TMP/kwin-bin/kwin_wayland" --x11-display "$DISPLAY" --xwayland \
        --socket "$socket" --width 1024 --height 768 "$E2E_TMP/report-session" \
        >"$E2E_TMP/kwin.log" 2>&1 &
      ;;
    sway)
      # Its X11 back end in a window on the Xvfb, drawn without a GPU, with
      # no input devices of its own: the Xvfb's pointer and keyboard reach it
      # through that window. No bar, no borders, one output filling the
      # screen. sway refuses to run as root: as nobody then, in a folder of
      # its own, and the session's report written there.
      # A folder of its own beside the test's private one, which stays closed to nobody.
      local own as_user=()
      own=$(mktemp -d /tmp/tokivu-e2e-sway.XXXXXX)
      E2E_OTHER_DIRS+=("$own")
      mkdir -p "$own/runtime"
      envfile="$own/session.env"
      # Its XWayland lets only its own user in: root's clock and tools too.
      printf '#!/bin/sh\nxhost +si:localuser:root >/dev/null\nenv >"%s.part" && mv "%s.part" "%s"\nexec sleep infinity\n' \
        "$envfile" "$envfile" "$envfile" >"$own/report-session"
      chmod 755 "$own/report-session"
      printf '%s\n' "output * resolution 1024x768 position 0 0" "default_border none" \
        "default_floating_border none" "focus_follows_mouse no" "xwayland enable" \
        "exec $own/report-session" >"$own/config"
      chmod 700 "$own/runtime"
      if [ "$(id -u)" = 0 ]; then
        chown -R 65534:65534 "$own"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
      fi
      setsid "${as_user[@]}" env HOME="$own" XDG_RUNTIME_DIR="$own/runtime" WLR_BACKENDS=x11 \
        WLR_X11_OUTPUTS=1 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        dbus-run-session -- sway --config "$own/config" >"$E2E_TMP/sway.log" 2>&1 &
      ;;
    weston)
      # A little smaller than the screen: weston's X11 back end follows the
      # pointer only from the moment it enters its window, which the pointer
      # then can (below).
      setsid weston --backend=x11-backend.so --xwayland --socket="$socket" --width=1000 --height=740 \
        --idle-time=0 >"$E2E_TMP/weston.log" 2>&1 &
      ;;
  esac
  STARTED_PID=$!
  local display="" auth=""
  for _ in $(seq 300); do
    if [ "$name" = weston ]; then
      display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$E2E_TMP/weston.log" | head -1)
    elif [ -e "$envfile" ]; then
      display=$(sed -n 's/^DISPLAY=//p' "$envfile")
      auth=$(sed -n 's/^XAUTHORITY=//p' "$envfile")
    fi
    [ -n "$display" ] && DISPLAY=$display XAUTHORITY=$auth xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  [ -n "$display" ] || fail "$name did not start: $(tail -5 "$E2E_TMP/$name.log")" || return 1
  export DISPLAY=$display XAUTHORITY=$auth
  [ -n "$auth" ] || unset XAUTHORITY
  # sway's command socket, which the clock uses as a program of its session does.
  [ "$name" != sway ] || export SWAYSOCK=$(sed -n 's/^SWAYSOCK=//p' "$envfile")
  xdpyinfo >/dev/null 2>&1 || fail "the XWayland of $name did not start" || return 1
  if [ "$name" = weston ]; then
    on_screen xdotool mousemove 1020 760
    sleep 0.2
    on_screen xdotool mousemove 500 370
  fi
  note "$name: the clock's display $DISPLAY, shown on $SCREEN_DISPLAY"
  # Whatever the compositor draws where no window is, once it has settled.
  sleep 1
  BACKGROUND="$E2E_TMP/background-$name.png"
  on_screen import -window root "$BACKGROUND" 2>/dev/null
}

# A solid root picture (after openbox, which clears the root), so that a
# see-through corner is easy to tell.
paint_root() {
  [ -e "$E2E_TMP/root.png" ] || convert -size 1024x768 "xc:$ROOT_COLOR" "$E2E_TMP/root.png"
  display -window root "$E2E_TMP/root.png" 2>/dev/null || true
}

# A display of a case's own beside the shared one, for server settings the
# other cases must not see: Xvfb with the given extra arguments on a free
# number, then (start_own_openbox) openbox. stop_own_display returns to the
# shared display.
OWN_DISPLAY_PIDS=()
SHARED_DISPLAY=""
start_own_xvfb() {
  local started=0
  SHARED_DISPLAY=$DISPLAY
  xvfb_on_free_display 190 239 "$@" && started=1
  OWN_DISPLAY_PIDS+=("$STARTED_PID")
  [ $started = 1 ]
}
start_own_openbox() {
  openbox_with_root
  OWN_DISPLAY_PIDS+=("$STARTED_PID")
}
stop_own_display() {
  local pid
  for pid in "${OWN_DISPLAY_PIDS[@]}"; do kill -- "$pid" 2>/dev/null || true; done
  OWN_DISPLAY_PIDS=()
  [ -z "$SHARED_DISPLAY" ] || export DISPLAY=$SHARED_DISPLAY
}

# The session's private folder for sockets (Wayland, sound server).
make_runtime_dir() {
  export XDG_RUNTIME_DIR="$E2E_TMP/xdg"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# A private PulseAudio with a null sink; the clock plays into it.
start_pulse() {
  export PULSE_RUNTIME_PATH="$E2E_TMP/pulse"
  mkdir -p "$PULSE_RUNTIME_PATH"
  pulseaudio -D --system=false --exit-idle-time=-1 -n \
    --load="module-null-sink sink_name=tokivu_sink" \
    --load=module-native-protocol-unix >"$E2E_TMP/pulse.log" 2>&1 || fail "pulseaudio did not start" || return 1
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink tokivu_sink
}

# Copies the clock into a fresh folder (its settings live beside it) and
# starts it there. $1: folder name; optional $2: settings text.
CLOCK_DIR=""
CLOCK_PID=""
CLOCK_WID=""
start_clock() {
  CLOCK_DIR="$E2E_TMP/$1"
  mkdir -p "$CLOCK_DIR"
  cp "$TOKIVU" "$CLOCK_DIR/tokivu"
  [ -n "${2:-}" ] && printf '%s' "$2" >"$CLOCK_DIR/Tokivu.ini"
  run_clock
}

# Starts $CLOCK_DIR/tokivu and waits for its window; any arguments go before
# it (say, to run it as another user).
run_clock() {
  # By full path, so that the runner can find and end it whatever happens.
  (cd "$CLOCK_DIR" && exec "$@" "$CLOCK_DIR/tokivu" >"$CLOCK_DIR/out.log" 2>&1) &
  CLOCK_PID=$!
  E2E_PIDS+=("$CLOCK_PID")
  wait_for_window || fail "the clock window did not appear" || return 1
}

# Waits for the clock's window to show and sets CLOCK_WID; fails after 30 s.
wait_for_window() {
  # Generous: a loaded machine may take a while to start a Qt program.
  CLOCK_WID=$(clock_window_id 30) || return 1
  sleep 1
}

# The clock's other windows, its error boxes, waited for up to 10 s; prints
# their ids, nothing when none appeared.
wait_for_error_boxes() {
  local boxes=""
  for _ in $(seq 100); do
    boxes=$(xdotool search --onlyvisible --name "PUVELIchan Clock" 2>/dev/null | grep -vx "$CLOCK_WID" || true)
    [ -n "$boxes" ] && break
    sleep 0.1
  done
  printf '%s' "$boxes"
}

# Stops the clock the way the desktop does (SIGTERM) and waits for it.
stop_clock() {
  kill -TERM "$CLOCK_PID" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$CLOCK_PID" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$CLOCK_PID" 2>/dev/null || fail "the clock did not end" || return 1
}

wait_clock_exit() {
  for _ in $(seq 50); do kill -0 "$CLOCK_PID" 2>/dev/null || return 0; sleep 0.1; done
  fail "the clock did not end"
}

# The window's top-left corner on the screen: "X Y".
window_pos() {
  xwininfo -id "$CLOCK_WID" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'
}

# Drags the window by dx dy with a real left button, in eight steps, grabbed
# at window point $3 $4 (default: near its top middle); prints where it lands.
drag_window_by() {
  local x0 y0 i gx=${3:-94} gy=${4:-40}
  read -r x0 y0 < <(window_pos)
  on_screen xdotool mousemove $((x0 + gx)) $((y0 + gy))
  sleep 0.2
  on_screen xdotool mousedown 1
  for i in $(seq 1 8); do
    sleep 0.06
    on_screen xdotool mousemove $((x0 + gx + $1 * i / 8)) $((y0 + gy + $2 * i / 8))
  done
  sleep 0.2
  on_screen xdotool mouseup 1
  sleep 0.4
  window_pos
}

# Whether the screenshot $1 shows at x y what lies beneath the windows,
# within a compositor's shadow.
see_through() {
  python3 - "$(pixel "$1" "$2" "$3")" "$(pixel "$BACKGROUND" "$2" "$3")" <<'EOF'
import sys
shown, beneath = ([int(c) for c in a.split(",")] for a in sys.argv[1:3])
sys.exit(0 if all(abs(s - b) <= 48 for s, b in zip(shown, beneath)) else 1)
EOF
}

screenshot() {
  # A compositor draws the pointer into its output: out of the way first.
  if [ -n "$SCREEN_DISPLAY" ]; then
    on_screen xdotool mousemove 1023 767
    sleep 0.2
  fi
  on_screen import -window root "$1" 2>/dev/null
}

# The pixel of a PNG at x y, as "R,G,B".
pixel() { python3 "$E2E_DIR/img.py" pixel "$1" "$2" "$3"; }

# Clicks with a real press and release, a short pause between them.
click_at() {  # window-relative x y, button
  local pos x y
  pos=$(window_pos); x=${pos% *}; y=${pos#* }
  on_screen xdotool mousemove $((x + $1)) $((y + $2))
  sleep 0.15
  on_screen xdotool mousedown "$3"
  sleep 0.12
  on_screen xdotool mouseup "$3"
  sleep 0.3
}

key() {
  xdotool windowactivate --sync "$CLOCK_WID" 2>/dev/null || xdotool windowfocus "$CLOCK_WID"
  on_screen xdotool key --delay 120 "$@"
  sleep 0.3
}
