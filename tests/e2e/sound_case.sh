# Sound through the real PulseAudio null sink: the ticking loop with its
# period and no gap, silence with sound off, and a sound server that goes away.
# Uses start_x/start_pulse (already run), start_clock, stop_clock, fail, note.

# The tick loop's period, from its data chunk (8-bit mono 22050 Hz).
tick_period() {
  python3 - "$RESOURCES/PBC0.wav" <<'EOF'
import struct, sys
d = open(sys.argv[1], 'rb').read()
i = d.index(b'data')
print("%.6f" % (struct.unpack('<I', d[i + 4:i + 8])[0] / 22050))
EOF
}
SOUND_ON_SETTINGS=$'[Tokivu]\nsound=1\nanaMode=0\ndigMode=0\n'
SOUND_OFF_SETTINGS=$'[Tokivu]\nsound=0\nanaMode=0\ndigMode=0\n'

# Records the null sink's monitor for $1 seconds into $2 (8-bit unsigned mono
# 22050 Hz). parec takes up to 1.2 s to deliver, so the file holds less.
record_sink() {
  timeout "$1" parec -d tokivu_sink.monitor --format=u8 --rate=22050 --channels=1 --raw >"$2" 2>/dev/null || true
}

# Prints "onsets max_amplitude" and one interval in seconds per line, from the
# loud clicks of a recording: an onset is the first sample over 60 % of the
# loudest, after at least 0.2 s under it.
tick_onsets() {
  python3 - "$1" <<'EOF'
import sys
d = open(sys.argv[1], 'rb').read()
rate = 22050
amp = [abs(b - 128) for b in d]
peak = max(amp, default=0)
onsets, last = [], None
if peak >= 4:
    level = 0.6 * peak
    for i, a in enumerate(amp):
        if a >= level:
            if last is None or i - last > rate // 5:
                onsets.append(i)
            last = i
print(len(onsets), peak)
for a, b in zip(onsets, onsets[1:]):
    print("%.5f" % ((b - a) / rate))
EOF
}

case_60_sound_ticking_loops_without_a_gap() {
  start_clock sound_on "$SOUND_ON_SETTINGS"
  record_sink 5.5 "$E2E_TMP/ticking.raw"
  stop_clock
  local result
  result=$(tick_onsets "$E2E_TMP/ticking.raw")
  read -r count peak <<<"$(head -1 <<<"$result")"
  note "$count tick onsets, loudest $peak, intervals: $(tail -n +2 <<<"$result" | tr '\n' ' ')"
  [ "$count" -ge 5 ] || fail "the ticking was not heard (only $count ticks)"
  # Every interval is the loop's period to about a sample: a gap of even 2 ms
  # at the loop's join would lengthen every one.
  local period
  period=$(tick_period)
  tail -n +2 <<<"$result" | python3 -c "
import sys
bad = [float(x) for x in sys.stdin if abs(float(x) - $period) > 0.001]
sys.exit(1 if bad else 0)" || fail "tick intervals are not the loop's $period s"
}

case_61_sound_off_is_silent() {
  start_clock sound_off "$SOUND_OFF_SETTINGS"
  record_sink 4 "$E2E_TMP/silent.raw"
  stop_clock
  local bytes result
  bytes=$(stat -c %s "$E2E_TMP/silent.raw")
  result=$(tick_onsets "$E2E_TMP/silent.raw")
  read -r count peak <<<"$(head -1 <<<"$result")"
  note "$bytes samples recorded, loudest $peak"
  [ "$bytes" -ge 22050 ] || fail "the recording did not work ($bytes samples)"
  [ "$peak" -le 2 ] || fail "sound off, yet something sounded (amplitude $peak)"
}

case_62_sound_server_going_away_leaves_the_clock_running() {
  start_clock server_away "$SOUND_ON_SETTINGS"
  sleep 1
  pulseaudio --kill 2>/dev/null || true
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 || break; sleep 0.1; done
  sleep 2
  kill -0 "$CLOCK_PID" 2>/dev/null || fail "the clock ended when the sound server went away"
  xdotool search --onlyvisible --name "PUVELIchan Clock" >/dev/null || fail "the window is gone"
  # Later cases need the server; the clock running now stays silent.
  start_pulse
  stop_clock
  ! grep -qiE "segmentation|abort|terminate called" "$CLOCK_DIR/out.log" || fail "$(cat "$CLOCK_DIR/out.log")"
}
