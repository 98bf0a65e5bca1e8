# The settings file as people really have it: a prepared file in a folder the
# user may not add files to, files from other editors and tools, a link.

# Counts the bytes of a file that are LF.
line_feeds() { tr -cd '\n' <"$1" | wc -c; }

case_90_settings_writable_file_in_a_folder_that_is_not() {
  # Outside the runner's private folder, which no other user may enter: the
  # clock and its settings in a folder of root's that nobody may add to, the
  # settings file nobody's own.
  if [ "$(id -u)" -ne 0 ]; then
    note "skipped: only root can run the clock as another user"
    return 0
  fi
  # Not local: the trap runs when the case's shell ends.
  shared=$(mktemp -d /tmp/tokivu-e2e-shared.XXXXXX)
  runtime=$(mktemp -d /tmp/tokivu-e2e-runtime.XXXXXX)
  trap 'kill -KILL "$CLOCK_PID" 2>/dev/null || true; rm -rf "$shared" "$runtime"' EXIT
  chmod 755 "$shared"
  chown nobody:nogroup "$runtime"
  CLOCK_DIR=$shared
  cp "$TOKIVU" "$CLOCK_DIR/tokivu"
  printf '; prepared for everyone\n[Tokivu]\nsound=0\nanaMode=0\ndigMode=0\nx_=100\ny_=120\n[Mine]\nkeep=1\n' \
    >"$CLOCK_DIR/Tokivu.ini"
  chown nobody:nogroup "$CLOCK_DIR/Tokivu.ini"
  chmod 644 "$CLOCK_DIR/Tokivu.ini"
  local as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$runtime" XDG_RUNTIME_DIR="$runtime")
  ! "${as_nobody[@]}" touch "$CLOCK_DIR/probe" 2>/dev/null || fail "nobody may add files to the folder"

  run_clock "${as_nobody[@]}"
  [ "$(stat -c %U "/proc/$CLOCK_PID")" = nobody ] || fail "the clock does not run as nobody"
  read -r x0 y0 < <(window_pos)
  [ "$x0,$y0" = "100,120" ] || fail "the window is at $x0,$y0, not at the prepared 100,120"
  read -r x1 y1 < <(drag_window_by 80 48)
  note "moved from $x0,$y0 to $x1,$y1"
  stop_clock
  note "saved: $(tr '\n' ' ' <"$CLOCK_DIR/Tokivu.ini")"
  local expected
  expected=$(printf '; prepared for everyone\n[Tokivu]\nsound=0\nanaMode=0\ndigMode=0\nx_=%s\ny_=%s\ncolor=-1\n[Mine]\nkeep=1' \
    "$x1" "$y1")
  [ "$(cat "$CLOCK_DIR/Tokivu.ini")" = "$expected" ] || fail "the run's values were not saved"
  [ "$(stat -c %U "$CLOCK_DIR/Tokivu.ini")" = nobody ] || fail "the settings file changed hands"
  [ "$(ls "$CLOCK_DIR")" = "$(printf 'Tokivu.ini\nout.log\ntokivu')" ] || fail "files were left: $(ls "$CLOCK_DIR")"
}

# Starts the clock on a settings text that puts the window at 300,200, and
# checks where it appears and the text saved at the end. $1: folder name.
expect_window_at_300_200_and_saved() {
  start_clock "$1" "$2"
  read -r x y < <(window_pos)
  note "$1: window at $x,$y"
  [ "$x,$y" = "300,200" ] || fail "$1: the position was not read"
  stop_clock
  [ "$(cat "$CLOCK_DIR/Tokivu.ini")" = "$3" ] || fail "$1: saved as $(od -c "$CLOCK_DIR/Tokivu.ini")"
}

case_91_settings_cr_only_and_quoted_values_are_read() {
  # An old Mac editor's file: lines end in CR alone, and stay so, one set of keys.
  expect_window_at_300_200_and_saved cr_only \
    $'[Other]\rk=v\r[Tokivu]\rsound=0\ranaMode=0\rdigMode=0\rx_=300\ry_=200\r' \
    $'[Other]\rk=v\r[Tokivu]\rsound=0\ranaMode=0\rdigMode=0\rx_=300\ry_=200\rcolor=-1\r'
  [ "$(line_feeds "$CLOCK_DIR/Tokivu.ini")" = 0 ] || fail "the CR-only file got LF line ends"
  # Values in quotes, as some tools write them.
  expect_window_at_300_200_and_saved quoted \
    $'[Tokivu]\nsound="0"\nanaMode=\'0\'\ndigMode="0"\nx_="300"\ny_="200"\n' \
    $'[Tokivu]\nsound=0\nanaMode=0\ndigMode=0\nx_=300\ny_=200\ncolor=-1'
}

case_92_settings_link_to_a_file_not_there_yet_stays_a_link() {
  CLOCK_DIR="$E2E_TMP/link"
  mkdir -p "$CLOCK_DIR/conf"
  ln -s conf/clock.ini "$CLOCK_DIR/Tokivu.ini"
  cp "$TOKIVU" "$CLOCK_DIR/tokivu"
  run_clock
  read -r x1 y1 < <(drag_window_by 60 40)
  stop_clock
  [ -L "$CLOCK_DIR/Tokivu.ini" ] || fail "the link was replaced"
  grep -qx "x_=$x1" "$CLOCK_DIR/conf/clock.ini" && grep -qx "y_=$y1" "$CLOCK_DIR/conf/clock.ini" \
    || fail "the file the link points to does not hold the position $x1,$y1"
}

case_94_settings_root_in_a_users_folder_saves_as_the_user() {
  # sudo ./tokivu in a user's own copy: root saves there as the user, and a
  # link the user made to root's file leads root's save nowhere.
  if [ "$(id -u)" -ne 0 ]; then
    note "skipped: only root can save in another user's folder"
    return 0
  fi
  # Not local: the trap runs when the case's shell ends.
  users=$(mktemp -d /tmp/tokivu-e2e-users.XXXXXX)
  trap 'kill -KILL "$CLOCK_PID" 2>/dev/null || true; rm -rf "$users"' EXIT
  chmod 755 "$users"
  mkdir "$users/roots" "$users/clock"
  echo "root's own" >"$users/roots/f"
  chmod 600 "$users/roots/f"
  CLOCK_DIR="$users/clock"
  cp "$TOKIVU" "$CLOCK_DIR/tokivu"
  ln -s "$users/roots/f" "$CLOCK_DIR/Tokivu.ini"
  chown -hR nobody:nogroup "$CLOCK_DIR"

  run_clock
  drag_window_by 60 40 >/dev/null
  kill -TERM "$CLOCK_PID"
  local status=0
  wait "$CLOCK_PID" || status=$?
  [ "$status" -eq 1 ] || fail "the refused save ended with status $status"
  grep -q "Cannot write the settings file" "$CLOCK_DIR/out.log" || fail "the refused save was not said"
  [ "$(cat "$users/roots/f")" = "root's own" ] && [ "$(stat -c %U:%a "$users/roots/f")" = root:600 ] ||
    fail "root's file was written through the user's link: $(stat -c %U:%a "$users/roots/f")"
  [ "$(ls "$users/roots")" = f ] || fail "files were made beside root's file: $(ls "$users/roots")"

  rm "$CLOCK_DIR/Tokivu.ini"
  run_clock
  read -r x1 y1 < <(drag_window_by 60 40)
  stop_clock
  grep -qx "x_=$x1" "$CLOCK_DIR/Tokivu.ini" || fail "the position $x1,$y1 was not saved"
  [ "$(stat -c %U "$CLOCK_DIR/Tokivu.ini")" = nobody ] || fail "root's save left the user's file root's"
  [ "$(ls "$CLOCK_DIR")" = "$(printf 'Tokivu.ini\nout.log\ntokivu')" ] || fail "files were left: $(ls "$CLOCK_DIR")"
}

case_93_settings_a_first_starts_pack_is_kept_at_once() {
  # Kept as the P key's choice is: in the file while the clock runs, before
  # any other change, so a crash or a lost display loses it no more than P's.
  CLOCK_DIR="$E2E_TMP/first-pack"
  mkdir -p "$CLOCK_DIR"
  cp "$TOKIVU" "$CLOCK_DIR/tokivu"
  printf '%s' "$QUIET_SETTINGS" >"$CLOCK_DIR/Tokivu.ini"
  (cd "$CLOCK_DIR" && exec "$CLOCK_DIR/tokivu" --pack builtin >"$CLOCK_DIR/out.log" 2>&1) &
  CLOCK_PID=$!
  E2E_PIDS+=("$CLOCK_PID")
  wait_for_window || fail "the clock with --pack did not show" || return 1
  grep -qx 'pack=builtin' "$CLOCK_DIR/Tokivu.ini" ||
    fail "the running clock has not kept --pack: $(tr '\n' ' ' <"$CLOCK_DIR/Tokivu.ini")" || return 1
  stop_clock
  grep -qx 'pack=builtin' "$CLOCK_DIR/Tokivu.ini" || fail "the end lost --pack: $(tr '\n' ' ' <"$CLOCK_DIR/Tokivu.ini")"
}

case_89_settings_a_stop_signal_after_failed_saves_ends_at_once() {
  # A settings file that cannot be written (root may write a read-only one: a
  # folder takes its place): the change made while the clock runs fails and
  # its box stays open; a stop signal then waits for nobody (a logout, a
  # service manager): the failed save at the end goes to standard error.
  CLOCK_DIR="$E2E_TMP/unwritable"
  mkdir -p "$CLOCK_DIR"
  cp "$TOKIVU" "$CLOCK_DIR/tokivu"
  printf '%s' "${QUIET_SETTINGS}color=3"$'\n' >"$CLOCK_DIR/Tokivu.ini"
  (cd "$CLOCK_DIR" && exec "$CLOCK_DIR/tokivu" >"$CLOCK_DIR/out.log" 2>"$CLOCK_DIR/err.log") &
  CLOCK_PID=$!
  E2E_PIDS+=("$CLOCK_PID")
  wait_for_window || fail "the clock did not show" || return 1
  rm "$CLOCK_DIR/Tokivu.ini"
  mkdir "$CLOCK_DIR/Tokivu.ini"
  key c   # from colour 3 to the wandering colour: a change, saved at once
  [ -n "$(wait_for_error_boxes | head -1)" ] || fail "no error box said the save failed" || return 1
  kill -TERM "$CLOCK_PID"
  for _ in $(seq 10); do kill -0 "$CLOCK_PID" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$CLOCK_PID" 2>/dev/null || fail "still running a second after the stop signal" || return 1
  local status=0
  wait "$CLOCK_PID" || status=$?
  note "exit status $status; stderr: $(grep -v XDG_RUNTIME_DIR "$CLOCK_DIR/err.log")"
  [ "$status" -eq 1 ] || fail "the failed save ended with status $status" || return 1
  grep -q "^tokivu: Cannot write the settings file $CLOCK_DIR/Tokivu.ini" "$CLOCK_DIR/err.log" ||
    fail "standard error does not say the save failed"
}
