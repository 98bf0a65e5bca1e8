# Sourced by the end-to-end, soak and bench scripts.
#   clock_window_id [seconds]   prints the id of the clock's visible window,
#                               waiting up to the given time (default 30 s) for
#                               it; prints nothing and fails if none shows
clock_window_id() {
  local tries=$(( ${1:-30} * 10 )) wid=""
  for _ in $(seq "$tries"); do
    wid=$(xdotool search --onlyvisible --name "PUVELIchan Clock" 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || return 1
  echo "$wid"
}
