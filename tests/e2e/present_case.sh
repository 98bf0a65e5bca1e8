# What the window shows equals the composed frame, pixel for pixel, however
# little of it each tick sends to the display.

# Clocks on a scripted time and seed (test-only variables, see
# app/scripted_run.h) stop after a given tick; the frame tool composes the
# same ticks without a window. Ticks from 10:08:30.000, 80 ms apart; the
# glide into scene 1 ends at tick 231, the scene changes at 241.
case_85_window_pixels_equal_the_composed_frames() {
  check_window_pixels_equal_composed_frames "$E2E_TMP/present"
}

# A display that shares no memory with its clients (as over a network): the
# pixels travel inside the requests, and the window shows the same.
case_87_window_pixels_equal_the_composed_frames_without_shared_memory() {
  local status=0
  start_own_xvfb -extension MIT-SHM || { stop_own_display; return 1; }
  start_own_openbox
  xdpyinfo | grep -q MIT-SHM && { fail "the display still offers shared memory"; status=1; }
  [ $status = 1 ] || check_window_pixels_equal_composed_frames "$E2E_TMP/present-unshared" || status=1
  # At zoom 2 each frame pixel is gathered into a block before it is sent.
  if [ $status = 0 ]; then
    "$TOKIVU_FRAME" --scene 1 --ana 0 --dig 0 --out "$E2E_TMP/unshared-still.png" 2>/dev/null
    { start_clock unshared-zoom2 "${STILL_SETTINGS}zoom=2"$'\n' && key space &&
      expect_zoomed "$E2E_TMP/unshared-zoom2.png" "$E2E_TMP/unshared-still.png" 2 && stop_clock; } || status=1
  fi
  stop_own_display
  return $status
}

# Clocks stopped after chosen ticks, side by side, against the frame tool's
# frames of the same ticks. $1: a folder for them.
check_window_pixels_equal_composed_frames() {
  local dir="$1" settings=$'[Tokivu]\nsound=0\ncolor=3\n'
  mkdir -p "$dir"
  printf '%s' "$settings" >"$dir/Tokivu.ini"
  # tick:kind:x:y, kind as the frame tool's frames must show it.
  local runs=("100:glide:5:7" "237:blink:300:7" "238:unchanged:600:7" "239:second:5:300" "240:unchanged:300:300")
  local run tick kind x y changed
  local list=""
  for run in "${runs[@]}"; do
    IFS=: read -r tick kind x y <<<"$run"
    list="$list$((tick - 1)),$tick,"
  done
  "$TOKIVU_FRAME" --settings "$dir/Tokivu.ini" --time 10:08:30 --seed 1 --ticks 240 --frames "$list" \
    --out "$dir/frame%1.png" 2>/dev/null
  # The ticks are of the kind they stand for.
  for run in "${runs[@]}"; do
    IFS=: read -r tick kind x y <<<"$run"
    read -r changed x0 y0 x1 y1 < <(python3 "$E2E_DIR/img.py" changed "$dir/frame$((tick - 1)).png" "$dir/frame$tick.png")
    local second_changed=$(( (tick - 1) * 80 / 1000 != (tick - 2) * 80 / 1000 ))
    note "tick $tick ($kind): $changed pixels changed in $x0,$y0-$x1,$y1"
    case $kind in
      glide) [ "$x0,$y0,$x1,$y1" = "0,0,189,163" ] ;;
      blink) [ "$changed" -gt 0 ] && [ "$second_changed" = 0 ] && [ $(( (x1 - x0) * (y1 - y0) )) -lt 4000 ] ;;
      second) [ "$changed" -gt 0 ] && [ "$second_changed" = 1 ] ;;
      unchanged) [ "$changed" = 0 ] ;;
    esac || fail "tick $tick is not a $kind tick" || return 1
  done

  # One clock for each tick, side by side on the screen.
  local pids=()
  for run in "${runs[@]}"; do
    IFS=: read -r tick kind x y <<<"$run"
    mkdir -p "$dir/$tick"
    cp "$TOKIVU" "$dir/$tick/tokivu"
    printf '%sx_=%s\ny_=%s\n' "$settings" "$x" "$y" >"$dir/$tick/Tokivu.ini"
    (cd "$dir/$tick" && TOKIVU_TEST_TIME=10:08:30 TOKIVU_TEST_SEED=1 TOKIVU_TEST_TICKS=$tick \
      exec "$dir/$tick/tokivu" >"$dir/$tick/out.log" 2>&1) &
    pids+=($!)
    E2E_PIDS+=($!)
  done
  for run in "${runs[@]}"; do
    IFS=: read -r tick kind x y <<<"$run"
    for _ in $(seq 600); do grep -q "stopped after $tick ticks" "$dir/$tick/out.log" && break; sleep 0.1; done
    grep -q "stopped after $tick ticks" "$dir/$tick/out.log" || fail "the clock for tick $tick did not stop" || return 1
  done
  sleep 0.5
  screenshot "$dir/screen.png"
  local share
  for run in "${runs[@]}"; do
    IFS=: read -r tick kind x y <<<"$run"
    share=$(python3 "$E2E_DIR/img.py" match "$dir/screen.png" "$x" "$y" "$dir/frame$tick.png" 0 0)
    note "after tick $tick ($kind): $share of the window's pixels equal the composed frame"
    [ "$share" = "1.0000" ] || fail "the window after tick $tick differs from the composed frame" || return 1
  done
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
}

# With the hands and read-outs off and the view at rest where no face shows
# (scene 3 at home), no tick changes the frame: the clock sends the display
# nothing at all. Its requests are counted through xtrace.
case_86_nothing_reaches_the_display_while_nothing_changes() {
  local dir="$E2E_TMP/quiet" fake n0 n1 n2
  mkdir -p "$dir"
  cp "$TOKIVU" "$dir/tokivu"
  printf '[Tokivu]\nsound=0\nanaMode=0\ndigMode=0\ncolor=3\n' >"$dir/Tokivu.ini"
  for fake in $(seq 141 189); do [ -e "/tmp/.X11-unix/X$fake" ] || [ -e "/tmp/.X$fake-lock" ] || break; done
  (cd "$dir" && exec xtrace -n -d "$DISPLAY" -D ":$fake" -o "$dir/requests.log" "$dir/tokivu" >"$dir/out.log" 2>&1) &
  E2E_PIDS+=($!)
  CLOCK_WID=$(clock_window_id 60) || fail "the clock window did not appear" || return 1  # xtrace slows the start
  CLOCK_PID=$(pgrep -f "^$dir/tokivu" | head -1)
  sleep 1
  key Return Return space   # scene 3, at home at once
  sleep 1.5
  requests() { grep -c ':<:' "$dir/requests.log"; }
  n0=$(requests)
  sleep 5
  n1=$(requests)
  note "requests to the display over 5 s of unchanged frames: $((n1 - n0))"
  [ "$n1" = "$n0" ] || fail "unchanged frames sent requests: $(tail -n +$((n0 + 1)) "$dir/requests.log" | head -5)" || return 1
  # Panning changes the frames: then the requests do flow.
  xdotool keydown Right
  sleep 0.5
  xdotool keyup Right
  sleep 0.5
  n2=$(requests)
  note "requests while panning: $((n2 - n1))"
  [ "$n2" -gt "$n1" ] || fail "panning sent nothing: the count does not see the clock's requests" || return 1
  stop_clock
}
