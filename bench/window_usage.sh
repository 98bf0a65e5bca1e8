#!/usr/bin/env bash
# The running clock's CPU and memory beside oneko's (the X11 sprite cat,
# chasing a pointer that moves every 200 ms), on one private Xvfb with
# openbox, sound off. Three rounds of the given seconds, after start-up:
#   1. the clock alone: its CPU and the X server's;
#   2. oneko alone: its CPU and the X server's (pointer moves included);
#   3. both at once: the two side by side under the same load.
# Usage: bench/window_usage.sh path/to/tokivu [seconds, default 20] [settings lines]
# e.g. "color=3" for a fixed colour instead of the default wandering one, or
# "pack=truecolour" for the built-in pictures as a pack of truecolour PNGs.
set -euo pipefail
tokivu=$(realpath "$1")
seconds=${2:-20}
extra_settings=${3:-}
oneko=$(command -v oneko || echo /usr/games/oneko)
source "$(dirname "$0")/../tools/private_display.sh"
start_private_display 150 199

# CPU ticks (user + system) a process has used so far.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
percent() { python3 -c "print('%.2f' % (100 * $1 / $(getconf CLK_TCK) / $seconds))"; }
# Runs for the given seconds and prints the CPU % of each pid given.
measure() {
  local before=() after=() p out=()
  for p in "$@"; do before+=("$(ticks "$p")"); done
  sleep "$seconds"
  for p in "$@"; do after+=("$(ticks "$p")"); done
  for i in "${!before[@]}"; do out+=("$(percent $((after[i] - before[i])))"); done
  echo "${out[@]}"
}
status() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }

# The built-in character exported as a pack, its pictures made truecolour.
make_truecolour_pack() {
  export XDG_DATA_HOME=$tmp/data
  local pack=$XDG_DATA_HOME/tokivu/packs/truecolour picture
  "$tokivu" --export-pack "$pack" >/dev/null
  for picture in "$pack"/*.png; do convert "$picture" "PNG24:$picture"; done
}

start_clock() {
  cp "$tokivu" "$tmp/tokivu"
  printf '[Tokivu]\nsound=0\n%s\n' "$extra_settings" >"$tmp/Tokivu.ini"
  (cd "$tmp" && exec ./tokivu) &
  clock=$!
  pids+=("$clock")
}
start_cat() {
  # The pointer walks a square away from the clock, one step every 200 ms.
  (
    while :; do
      for xy in "500 300" "700 300" "700 500" "500 500"; do
        xdotool mousemove $xy
        sleep 0.2
      done
    done
  ) &
  mover=$!
  pids+=("$mover")
  "$oneko" >/dev/null 2>&1 &
  cat=$!
  pids+=("$cat")
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

[[ "$extra_settings" != *pack=truecolour* ]] || make_truecolour_pack
echo "Window cost over ${seconds} s per round, after 3 s of start-up ($(nproc) cores)${extra_settings:+, settings: $extra_settings}:"
start_clock
sleep 3
read -r clock_cpu x_clock < <(measure "$clock" "$xvfb")
echo "  clock alone:  clock ${clock_cpu} % of a core, X server ${x_clock} %"
echo "  clock memory: $(status "$clock" VmRSS) kB resident, $(status "$clock" RssAnon) kB own (RssAnon)"
kill -STOP "$clock"
start_cat
sleep 3
read -r cat_cpu x_cat < <(measure "$cat" "$xvfb")
echo "  oneko alone:  oneko ${cat_cpu} % of a core, X server ${x_cat} % (pointer moves included)"
kill -CONT "$clock"
sleep 1
read -r clock_both cat_both < <(measure "$clock" "$cat")
echo "  side by side: clock ${clock_both} %, oneko ${cat_both} %"
echo "  clock memory: $(status "$clock" VmRSS) kB resident (peak $(status "$clock" VmHWM) kB), $(status "$clock" RssAnon) kB own"
stop "$cat"
stop "$mover"
stop "$clock"
