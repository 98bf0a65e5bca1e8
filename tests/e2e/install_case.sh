# The clock as installed with cmake --install: in a prefix nobody may write,
# run as an unprivileged user with a HOME of its own. Its settings go to
# ~/.config/tokivu, nothing lands beside the program, and the next start
# reads them back.

INSTALLED_PREFIX=""
INSTALLED_HOME=""
INSTALLED_AS=()

# Installs the build the runner was given into $E2E_TMP/installed and
# prepares a HOME for the user that runs it (nobody when we are root).
install_clock() {
  INSTALLED_PREFIX="$E2E_TMP/installed"
  INSTALLED_HOME="$E2E_TMP/installed-home"
  # The other user must reach both folders; 711 lets it pass, not list.
  chmod 711 "$E2E_TMP"
  cmake --install "$(dirname "$TOKIVU")" --prefix "$INSTALLED_PREFIX" >"$E2E_TMP/install.log"
  chmod -R a-w "$INSTALLED_PREFIX"
  mkdir -p "$INSTALLED_HOME/runtime"
  # No sound server for this user: it must not start one of its own either.
  printf 'autospawn = no\n' >"$INSTALLED_HOME/pulse-client.conf"
  INSTALLED_AS=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$INSTALLED_HOME"
    INSTALLED_AS=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  fi
  chmod 700 "$INSTALLED_HOME/runtime"
}

# The installed program as the other user runs it, in its own home.
installed_tokivu() {
  env -u XDG_CONFIG_HOME HOME="$INSTALLED_HOME" XDG_RUNTIME_DIR="$INSTALLED_HOME/runtime" \
    PULSE_CLIENTCONFIG="$INSTALLED_HOME/pulse-client.conf" PULSE_SERVER="unix:$INSTALLED_HOME/no-sound-server" \
    "${INSTALLED_AS[@]}" "$INSTALLED_PREFIX/bin/tokivu" "$@" >>"$E2E_TMP/installed.log" 2>&1
}

start_installed_clock() {
  installed_tokivu &
  CLOCK_PID=$!
  E2E_PIDS+=("$CLOCK_PID")
  wait_for_window || { cat "$E2E_TMP/installed.log"; fail "the installed clock did not appear"; } || return 1
}

case_95_installed_clock_keeps_its_settings_in_the_config_folder() {
  install_clock
  local settings="$INSTALLED_HOME/.config/tokivu/Tokivu.ini"
  start_installed_clock
  [ ! -e "$INSTALLED_HOME/.config/tokivu" ] || fail "the settings folder was made before anything was saved"
  read -r x1 y1 < <(drag_window_by 72 42)
  # The move's save made the settings folder: a second start still finds
  # this clock, brings it forward and ends.
  installed_tokivu &
  local second=$! status=0
  for _ in $(seq 200); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$second" 2>/dev/null || fail "a second start after the settings folder was made became a clock too" || return 1
  wait "$second" || status=$?
  [ "$status" = 0 ] || fail "a second start after the settings folder was made exited $status" || return 1
  click_at 40 90 3        # panel
  click_at 110 113 3      # ANALOG off
  click_at 40 90 3        # panel
  click_at 115 12 3       # END: an error box would keep the clock from ending
  wait_clock_exit

  [ -f "$settings" ] || fail "no $settings after END"
  note "saved: $(tr '\n' ' ' <"$settings")"
  local expected
  expected=$(printf '[Tokivu]\nsound=1\ncolor=-1\nanaMode=0\ndigMode=1\nx_=%s\ny_=%s' "$x1" "$y1")
  [ "$(cat "$settings")" = "$expected" ] || fail "the settings file is not as expected"
  [ "$(ls -A "$INSTALLED_PREFIX/bin")" = tokivu ] || fail "something was written beside the program: $(ls -A "$INSTALLED_PREFIX/bin")"
  local modes
  modes=$(stat -c '%a %u' "$INSTALLED_HOME/.config" "$INSTALLED_HOME/.config/tokivu" "$settings" | tr '\n' ' ')
  note "modes and owners (config, tokivu, Tokivu.ini): $modes"
  [ "$(stat -c %a "$INSTALLED_HOME/.config")" = 700 ] || fail "the configuration folder is not private"
  [ "$(stat -c %u "$settings")" = "$(stat -c %u "$INSTALLED_HOME")" ] || fail "the settings file is not the user's"

  # The next start reads them back: the position on screen, and the display
  # modes, which the end of this run writes again as it found them.
  start_installed_clock
  read -r x2 y2 < <(window_pos)
  note "started again at $x2,$y2"
  [ "$x2,$y2" = "$x1,$y1" ] || fail "the saved position was not read back"
  stop_clock
  [ "$(cat "$settings")" = "$expected" ] || fail "the settings were not read back: $(tr '\n' ' ' <"$settings")"
}

# Installed where the user may write (root's /usr/bin, a prefix in HOME), run
# by the runner itself: still nothing beside the program, and a Tokivu.ini
# found there (an old clock's, or another user's) is not used.
case_96_installed_clock_writes_nothing_beside_itself_where_it_may() {
  local prefix="$E2E_TMP/installed-writable" home="$E2E_TMP/writable-home"
  cmake --install "$(dirname "$TOKIVU")" --prefix "$prefix" >"$E2E_TMP/install-writable.log"
  mkdir -p "$home"
  printf '[Tokivu]\nsound=0\nx_=300\ny_=200\n' >"$prefix/bin/Tokivu.ini"
  [ "$(id -u)" -ne 0 ] || chown 65534:65534 "$prefix/bin/Tokivu.ini"
  env -u XDG_CONFIG_HOME HOME="$home" "$prefix/bin/tokivu" >"$E2E_TMP/installed-writable.log" 2>&1 &
  CLOCK_PID=$!
  E2E_PIDS+=("$CLOCK_PID")
  wait_for_window || fail "the installed clock did not appear" || return 1
  read -r x y < <(window_pos)
  note "window at $x,$y"
  [ "$x,$y" != "300,200" ] || fail "the Tokivu.ini beside the installed program was read"
  stop_clock
  [ -f "$home/.config/tokivu/Tokivu.ini" ] || fail "no settings in $home/.config/tokivu"
  [ "$(ls -A "$prefix/bin" | tr '\n' ' ')" = "Tokivu.ini tokivu " ] || fail "written beside the program: $(ls -A "$prefix/bin")"
  [ "$(cat "$prefix/bin/Tokivu.ini")" = $'[Tokivu]\nsound=0\nx_=300\ny_=200' ] || fail "the Tokivu.ini beside it was changed"
}
