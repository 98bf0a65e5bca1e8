# Sourced by the bench scripts after tools/private_display.sh: a private
# PulseAudio with a null sink, in the script's temporary folder, killed at exit.
#   start_pulse   starts it (again) and makes its null sink the default
#   server_pid    prints its pid
export PULSE_RUNTIME_PATH="$tmp/pulse" XDG_RUNTIME_DIR="$tmp/xdg"
unset PULSE_SERVER
mkdir -p "$PULSE_RUNTIME_PATH" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
at_exit="pulseaudio --kill 2>/dev/null || true; sleep 0.3"
start_pulse() {
  pulseaudio -D --system=false --exit-idle-time=-1 -n \
    --load="module-null-sink sink_name=bench_sink" --load=module-native-protocol-unix >/dev/null 2>&1
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink bench_sink
}
server_pid() { cat "$PULSE_RUNTIME_PATH/pid"; }
