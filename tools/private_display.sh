# Sourced by the bench and soak scripts: a private Xvfb with openbox on a free
# display number, and a temporary folder, all gone when the script exits.
#   start_private_display FIRST LAST   display numbers to try
# Sets DISPLAY, tmp (the folder) and xvfb (the X server's pid); append the pid
# of anything you start to pids, and it is ended (last started first) at exit.
# A script may set at_exit to a command run before the folder goes.
tmp=$(mktemp -d)
pids=()
at_exit=""
private_display_cleanup() {
  # Last started first: a client before the X server it draws on.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  [ -z "$at_exit" ] || eval "$at_exit"
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap private_display_cleanup EXIT

start_private_display() {
  local n
  for n in $(seq "$1" "$2"); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
  export DISPLAY=":$n"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
}
