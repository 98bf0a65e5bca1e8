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

# Starts recording the null sink's monitor into $1 (8-bit unsigned mono
# 22050 Hz) and returns once samples arrive: parec takes a second or more to
# deliver, and a sound before that would be lost. The recorder's id is in REC.
# Its low latency sets the null sink's: left alone, that sink renders up to
# 2 s ahead, and a stream closed within that time is taken back unheard.
REC=""
start_recording() {
  parec --latency-msec=20 -d tokivu_sink.monitor --format=u8 --rate=22050 --channels=1 --raw >"$1" 2>/dev/null &
  REC=$!
  E2E_PIDS+=("$REC")
  for _ in $(seq 100); do
    [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -ge 2205 ] && return 0
    sleep 0.05
  done
  fail "the sound server's monitor delivers nothing"
}

stop_recording() {
  kill "$REC" 2>/dev/null || true
  wait "$REC" 2>/dev/null || true
}

# Records $1 seconds of the monitor into $2.
record_sink() {
  start_recording "$2"
  sleep "$1"
  stop_recording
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

# Writes a WAVE file for the alarm: 0.4 s of a 1 kHz sine (a whole number of
# periods, so that its loop is seamless). "tone" is 16-bit stereo 44100 Hz
# with a LIST chunk; "tone24" 24-bit stereo 48000 Hz; "float" 32-bit float
# mono 96000 Hz in WAVE_FORMAT_EXTENSIBLE; "broken" the first with a data
# chunk that runs past the end.
write_alarm_wave() {
  python3 - "$1" "$2" <<'EOF'
import math, struct, sys
path, kind = sys.argv[1], sys.argv[2]
rate, channels, bits, tag = {'tone24': (48000, 2, 24, 1), 'float': (96000, 1, 32, 3)}.get(kind, (44100, 2, 16, 1))
def sample(v):
    if tag == 3: return struct.pack('<f', v)
    n = int(v * (2 ** (bits - 1) - 1))
    return n.to_bytes(bits // 8, 'little', signed=True)
wave = [0.6 * math.sin(2 * math.pi * 1000 * i / rate) for i in range(int(rate * 0.4))]
frames = b''.join(sample(v) * channels for v in wave)
align = channels * bits // 8
if tag == 3:
    guid = struct.pack('<H', 3) + bytes([0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
    fmt = struct.pack('<HHIIHHHHI', 0xFFFE, channels, rate, rate * align, align, bits, 22, bits, 4) + guid
else:
    fmt = struct.pack('<HHIIHH', 1, channels, rate, rate * align, align, bits)
size = len(frames) + (1000 if kind == 'broken' else 0)
body = b'WAVE' + b'LIST' + struct.pack('<I', 3) + b'abc\0' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt
body += b'data' + struct.pack('<I', size) + frames
open(path, 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
EOF
}

# Opens the panel and presses the bell: a five-second test countdown.
start_test_countdown() {
  click_at 40 90 3
  click_at 116 52 3
}

# Fails unless the recording $1 holds a stretch of at least 2 s of the 1 kHz
# tone without a 5 ms gap (the loop's join is seamless).
expect_seamless_tone() {
  python3 - "$1" <<'EOF'
import sys
d = open(sys.argv[1], 'rb').read()
rate = 22050
amp = [abs(b - 128) for b in d]
loud = [i for i, a in enumerate(amp) if a >= 40]
if not loud: print("  no alarm heard"); sys.exit(1)
runs, begin = [], loud[0]
for a, b in zip(loud, loud[1:] + [None]):
    if b is None or b - a > rate // 20:
        runs.append((begin, a)); begin = b
start, end = max(runs, key=lambda r: r[1] - r[0])
span = d[start:end]
crossings = sum(1 for a, b in zip(span, span[1:]) if (a - 128) * (b - 128) < 0 or (a == 128) != (b == 128))
freq = crossings / 2 / (len(span) / rate)
window = rate * 5 // 1000
quiet = [i for i in range(0, len(span) - window, window // 2) if max(amp[start + i:start + i + window]) < 30]
print("  alarm %.2f s from %.2f s, %.0f Hz, %d quiet stretches" % (len(span) / rate, start / rate, freq, len(quiet)))
sys.exit(0 if len(span) >= 2 * rate and abs(freq - 1000) < 50 and not quiet else 1)
EOF
}

# Rings the test countdown with the alarm file of kind $1 and records it into
# $2, then stops it with a click.
ring_with_file() {
  write_alarm_wave "$CLOCK_DIR/Tokivu.wav" "$1"
  start_recording "$2"
  start_test_countdown
  sleep 9.5          # the countdown ends on a second's turn: 5 to 6 s
  click_at 40 90 3   # stops the alarm, and opens the panel
  click_at 40 90 3   # closes it
  sleep 1
  stop_recording
}

case_63_sound_alarm_loops_the_users_file() {
  start_clock alarm_file "$SOUND_ON_SETTINGS"
  write_alarm_wave "$CLOCK_DIR/Tokivu.wav" tone
  start_recording "$E2E_TMP/alarm_file.raw"
  start_test_countdown
  sleep 7.5
  # The volume controls list the alarm under the clock's name and icon.
  local inputs
  inputs=$(pactl list sink-inputs)
  sleep 2
  click_at 40 90 3   # stops the alarm
  sleep 1
  stop_recording
  stop_clock
  expect_seamless_tone "$E2E_TMP/alarm_file.raw" || fail "the alarm did not loop the user's file"
  grep -q 'application.name = "PUVELIchan Clock"' <<<"$inputs" || fail "no application name: $inputs"
  grep -q 'application.icon_name = "io.github.tokivu.Clock"' <<<"$inputs" || fail "no icon name: $inputs"
  grep -q 'media.role = "alarm"' <<<"$inputs" || fail "the alarm's stream is not an alarm: $inputs"
}

case_100_sound_alarm_files_of_24_bits_and_float_are_heard() {
  start_clock alarm_formats "$SOUND_ON_SETTINGS"
  ring_with_file tone24 "$E2E_TMP/alarm_24.raw"
  expect_seamless_tone "$E2E_TMP/alarm_24.raw" || fail "the 24-bit file was not heard"
  ring_with_file float "$E2E_TMP/alarm_float.raw"
  expect_seamless_tone "$E2E_TMP/alarm_float.raw" || fail "the float file was not heard"
  stop_clock
}

case_64_sound_broken_alarm_file_rings_the_built_in_alarm() {
  start_clock alarm_broken "$SOUND_ON_SETTINGS"
  ring_with_file broken "$E2E_TMP/alarm_broken.raw"
  kill -0 "$CLOCK_PID" 2>/dev/null || fail "the clock ended at the alarm"
  stop_clock
  grep -q "Tokivu.wav not played: its data chunk runs past the end" "$CLOCK_DIR/out.log" ||
    fail "the reason was not given: $(cat "$CLOCK_DIR/out.log")"
  # The built-in alarm is the click looped: full-scale hits again and again
  # for seconds, where a silent alarm would leave only the bell's one click.
  python3 - "$E2E_TMP/alarm_broken.raw" <<'EOF' || fail "the broken file did not ring the built-in alarm"
import sys
d = open(sys.argv[1], 'rb').read()
rate = 22050
loud = [k for k, b in enumerate(d) if abs(b - 128) >= 100]
runs, begin = [], loud[0] if loud else 0
for a, b in zip(loud, loud[1:] + [None]):
    if b is None or b - a > rate * 35 // 100:
        runs.append(a - begin); begin = b
longest = max(runs, default=0) / rate
print("  full-scale hits for %.2f s on end" % longest)
sys.exit(0 if longest >= 2 else 1)
EOF
}

case_65_sound_click_plays_to_its_end_with_sound_off() {
  start_clock click_off "$SOUND_OFF_SETTINGS"
  start_recording "$E2E_TMP/click.raw"
  click_at 40 90 3    # the panel
  click_at 110 113 3  # ANALOG: a click, and with sound off no ticking after it
  sleep 1.5
  stop_recording
  stop_clock
  # From the click's second attack (a full-scale hit 80 ms in) to its last
  # audible sample, the recording matches the click to a few milliseconds: a
  # sink closed as soon as it took the last sample cuts some 150 ms off the
  # end. (The first milliseconds are no measure: the null sink's monitor may
  # lose them when the server rewinds to mix a new stream in.)
  python3 - "$RESOURCES/PBC1.wav" "$E2E_TMP/click.raw" <<'EOF' || fail "the click was not played to its end"
import struct, sys
w = open(sys.argv[1], 'rb').read()
i = w.index(b'data')
click = w[i + 8:i + 8 + struct.unpack('<I', w[i + 4:i + 8])[0]]
rec = open(sys.argv[2], 'rb').read()
rate = 22050
def tail(d):
    amp = [abs(b - 128) for b in d]
    audible = [k for k, a in enumerate(amp) if a >= 8]
    if not audible: return None
    attack = next((k for k in range(audible[0] + rate // 25, len(amp)) if amp[k] >= 100), None)
    return None if attack is None else (audible[-1] - attack) / rate
want, got = tail(click), tail(rec)
print("  click heard to %s s past its second attack, its own %.4f s" % (got and "%.4f" % got, want))
sys.exit(0 if got is not None and abs(got - want) <= 0.005 else 1)
EOF
}

# Ends the private sound server the way a crash does, and waits until it no
# longer answers. The next start_pulse brings one up on the same socket.
crash_pulse() {
  local pid
  pid=$(cat "$PULSE_RUNTIME_PATH/pid" 2>/dev/null || true)
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || pulseaudio --kill 2>/dev/null || true
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 || break; sleep 0.1; done
}

# Records the monitor into $2 from now until $1 seconds after the moment $3
# (seconds since the epoch, with a fraction).
record_until() {
  start_recording "$2"
  python3 -c "import time; time.sleep(max(0.0, $3 + $1 - time.time()))"
  stop_recording
}

# The clock still runs with its one window (no error box beside it) and has
# not filled its log while the server was away.
expect_clock_unharmed() {
  kill -0 "$CLOCK_PID" 2>/dev/null || fail "the clock ended"
  local windows lines
  windows=$(xdotool search --onlyvisible --name "PUVELIchan Clock" 2>/dev/null | wc -l)
  [ "$windows" -eq 1 ] || fail "$windows windows named like the clock: an error box?"
  lines=$(wc -l <"$CLOCK_DIR/out.log")
  note "$lines lines in the clock's log"
  [ "$lines" -le 6 ] || fail "the clock's log grew to $lines lines: $(tail -3 "$CLOCK_DIR/out.log")"
}

# Fails unless the recording $1 holds at least $2 tick onsets.
expect_ticks() {
  local result count peak
  result=$(tick_onsets "$1")
  read -r count peak <<<"$(head -1 <<<"$result")"
  note "$count tick onsets, loudest $peak"
  [ "$count" -ge "$2" ] || fail "the ticking was not heard (only $count ticks)"
}

case_66_sound_ticking_starts_when_the_server_appears_late() {
  crash_pulse
  start_clock late_server "$SOUND_ON_SETTINGS"
  sleep 3  # a few attempts to reach no server
  start_pulse
  local up
  up=$(date +%s.%N)
  # The recorder itself takes a second or so to deliver: the ticking heard in
  # what is left of the 3 s started within them.
  record_until 3 "$E2E_TMP/late.raw" "$up"
  expect_ticks "$E2E_TMP/late.raw" 1
  expect_clock_unharmed
  stop_clock
}

case_67_sound_ticking_comes_back_after_the_server_restarts() {
  start_clock restart "$SOUND_ON_SETTINGS"
  record_sink 1.5 "$E2E_TMP/before.raw"
  expect_ticks "$E2E_TMP/before.raw" 1
  crash_pulse
  sleep 2
  start_pulse
  local up
  up=$(date +%s.%N)
  record_until 3 "$E2E_TMP/after.raw" "$up"
  expect_ticks "$E2E_TMP/after.raw" 1
  expect_clock_unharmed
  stop_clock
}

# Prints how long the longest stretch of the 1 kHz test tone in $1 lasts, in
# seconds, and fails unless it lasts $2 seconds or more.
expect_tone() {
  python3 - "$1" "$2" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read()
rate = 22050
amp = [abs(b - 128) for b in d]
loud = [i for i, a in enumerate(amp) if a >= 40]
runs, begin = [], loud[0] if loud else None
for a, b in zip(loud, loud[1:] + [None]):
    if b is None or b - a > rate // 20:
        runs.append((begin, a)); begin = b
start, end = max(runs, key=lambda r: r[1] - r[0], default=(0, 0))
span = d[start:end]
crossings = sum(1 for a, b in zip(span, span[1:]) if (a - 128) * (b - 128) < 0)
freq = crossings / 2 / (len(span) / rate) if span else 0
print("  tone %.2f s, %.0f Hz" % (len(span) / rate, freq))
sys.exit(0 if len(span) >= float(sys.argv[2]) * rate and abs(freq - 1000) < 50 else 1)
PY
}

case_68_sound_ringing_alarm_comes_back_after_the_server_restarts() {
  start_clock restart_alarm "$SOUND_ON_SETTINGS"
  write_alarm_wave "$CLOCK_DIR/Tokivu.wav" tone
  start_test_countdown
  sleep 7.5  # the countdown ends within 6 s; the alarm rings
  record_sink 1.5 "$E2E_TMP/ringing.raw"
  expect_tone "$E2E_TMP/ringing.raw" 0.5 || fail "the alarm did not ring"
  crash_pulse
  sleep 2
  start_pulse
  local up
  up=$(date +%s.%N)
  record_until 3 "$E2E_TMP/ringing_again.raw" "$up"
  expect_tone "$E2E_TMP/ringing_again.raw" 0.5 || fail "the alarm was not heard again"
  expect_clock_unharmed
  click_at 40 90 3  # stops the alarm
  record_sink 1.5 "$E2E_TMP/stopped.raw"
  ! expect_tone "$E2E_TMP/stopped.raw" 0.05 || fail "the alarm went on after it was stopped"
  stop_clock
}

case_69_sound_countdown_and_stop_from_the_command_line() {
  start_clock commands "$SOUND_ON_SETTINGS"
  start_recording "$E2E_TMP/commands.raw"
  "$CLOCK_DIR/tokivu" --countdown 0:05 || fail "--countdown was not delivered"
  local answer
  answer=$("$CLOCK_DIR/tokivu" --alarm 7:30) || fail "--alarm was not delivered"
  [ "$answer" = "alarm at 07:30" ] || fail "--alarm answered '$answer'"
  [ "$("$CLOCK_DIR/tokivu" --alarm)" = "alarm at 07:30" ] || fail "--alarm alone does not tell the alarm"
  [ "$("$CLOCK_DIR/tokivu" --alarm off)" = "no alarm" ] || fail "--alarm off did not clear it"
  local status=0
  "$CLOCK_DIR/tokivu" --alarm 25:00 2>/dev/null || status=$?
  [ "$status" -eq 2 ] || fail "--alarm 25:00 gave status $status, not 2"
  sleep 8
  "$CLOCK_DIR/tokivu" --stop-alarm || fail "--stop-alarm was not delivered"
  sleep 2
  stop_recording
  stop_clock
  # The built-in alarm rang for seconds, then the ticking came back.
  python3 - "$E2E_TMP/commands.raw" <<'PY' || fail "the countdown did not ring, or the stop did not end it"
import sys
d = open(sys.argv[1], 'rb').read()
rate = 22050
loud = [k for k, b in enumerate(d) if abs(b - 128) >= 100]
if not loud: print("  nothing rang"); sys.exit(1)
span = (loud[-1] - loud[0]) / rate
after = d[loud[-1] + rate // 2:]
ticks = sum(1 for k in range(1, len(after)) if abs(after[k] - 128) >= 12 and abs(after[k - 1] - 128) < 12)
print("  rang %.2f s from %.2f s; %d tick attacks after" % (span, loud[0] / rate, ticks))
sys.exit(0 if span >= 2 and ticks >= 1 else 1)
PY
}
