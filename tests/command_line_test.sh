#!/usr/bin/env bash
# The command line without a display: --help names where the files are looked
# for, --version, --autostart on/off, and what it refuses.
# usage: tests/command_line_test.sh path/to/tokivu
set -euo pipefail
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CONFIG_HOME

TMP=$(mktemp -d /tmp/tokivu-cli.XXXXXX)
trap 'chmod -R u+w "$TMP"; rm -rf "$TMP"' EXIT
chmod 755 "$TMP"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The program in a folder of its own that the user cannot write, as an
# installed one is. As root, run it as nobody: root may write anywhere.
BIN="$TMP/bin"
mkdir -p "$BIN"
cp "$1" "$BIN/tokivu"
chmod 555 "$BIN"
export HOME="$TMP/home"
mkdir -p "$HOME" "$TMP/cfg"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$HOME" "$TMP/cfg"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
tokivu() { "${as_user[@]}" "$BIN/tokivu" "$@"; }

# --help: exit 0 and the two paths for this machine, in each place they can be.
check_help() {  # what, expected folder, environment...
  local what=$1 folder=$2 out
  shift 2
  out=$(env "$@" "${as_user[@]}" "$BIN/tokivu" --help) || fail "--help ($what) did not exit 0"
  grep -qF "Settings file: ${folder}Tokivu.ini" <<<"$out" || fail "--help ($what) does not name ${folder}Tokivu.ini"
  grep -qF "Alarm sound:   ${folder}Tokivu.wav" <<<"$out" || fail "--help ($what) does not name ${folder}Tokivu.wav"
  local option
  for option in "--autostart <on|off>" "--countdown <M[:SS]>" "--alarm <HH:MM|off>" "--stop-alarm"; do
    grep -qF -- "$option" <<<"$out" || fail "--help ($what) does not list $option"
  done
}
check_help "installed" "$HOME/.config/tokivu/"
check_help "XDG_CONFIG_HOME" "$TMP/cfg/tokivu/" XDG_CONFIG_HOME="$TMP/cfg"
touch "$BIN/Tokivu.ini"
chmod 644 "$BIN/Tokivu.ini"
if [ "$(id -u)" -eq 0 ]; then
  # Someone else's file that the user may not write is not theirs to use.
  check_help "someone else's settings beside the program" "$HOME/.config/tokivu/"
  chown 65534:65534 "$BIN/Tokivu.ini"
fi
check_help "the user's settings beside the program" "$BIN/"
# Installed (its desktop entry in ../share/applications): never beside itself,
# not even where the user may write.
mkdir -p "$TMP/share/applications"
touch "$TMP/share/applications/io.github.tokivu.Clock.desktop"
check_help "installed, the user's settings beside the program" "$HOME/.config/tokivu/"
chmod 755 "$BIN"
rm "$BIN/Tokivu.ini"
[ "$(id -u)" -eq 0 ] && chown 65534:65534 "$BIN"
check_help "installed in a folder the user may write" "$HOME/.config/tokivu/"
chown "$(id -u):$(id -g)" "$BIN"
rm -r "$TMP/share"
chmod 555 "$BIN"

out=$(tokivu --version) || fail "--version did not exit 0"
[[ "$out" =~ ^tokivu\ [0-9]+\.[0-9]+ ]] || fail "--version printed '$out'"
# A session manager's restart option is Qt's to take, not an error.
out=$(tokivu -session 10a1b2c3 --version) || fail "-session was refused"

# --autostart on writes a valid entry that starts this program; off removes it.
entry="$HOME/.config/autostart/io.github.tokivu.Clock.desktop"
tokivu --autostart on >/dev/null || fail "--autostart on did not exit 0"
[ -f "$entry" ] || fail "--autostart on wrote no $entry"
grep -qx "Exec=$BIN/tokivu" "$entry" || fail "the autostart entry does not start $BIN/tokivu"
# A session skips the entry once the program is gone.
grep -qx "TryExec=$BIN/tokivu" "$entry" || fail "the autostart entry has no TryExec=$BIN/tokivu"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the autostart entry is not a valid desktop entry"
fi
tokivu --autostart off >/dev/null || fail "--autostart off did not exit 0"
[ ! -e "$entry" ] || fail "--autostart off left $entry"
tokivu --autostart off >/dev/null || fail "--autostart off without an entry did not exit 0"
XDG_CONFIG_HOME="$TMP/cfg" "${as_user[@]}" "$BIN/tokivu" --autostart on >/dev/null
[ -f "$TMP/cfg/autostart/io.github.tokivu.Clock.desktop" ] || fail "--autostart on ignored XDG_CONFIG_HOME"
rm -rf "$TMP/cfg/autostart" "$HOME/.config"

# Root with a user's HOME (sudo -E, su -m) writes the entry as that user, and
# through none of the user's links to root's files or folders.
if [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$TMP/roots" "$HOME/.config/autostart"
  chmod 777 "$TMP/roots"  # even where the user may write, root's folder is no place for the user's links
  echo "root's own" >"$TMP/roots/f"
  chown -R 65534:65534 "$HOME/.config"
  "$BIN/tokivu" --autostart on >/dev/null || fail "--autostart on as root in the user's home did not exit 0"
  [ "$(stat -c %u "$entry")" = 65534 ] || fail "root's --autostart on left $entry owned by $(stat -c %U "$entry")"
  "$BIN/tokivu" --autostart off >/dev/null
  for link in "$entry:$TMP/roots/f" "$HOME/.config/autostart:$TMP/roots"; do
    rm -rf "$HOME/.config/autostart"
    [ "${link%%:*}" = "$entry" ] && mkdir "$HOME/.config/autostart" && chown 65534:65534 "$HOME/.config/autostart"
    ln -s "${link#*:}" "${link%%:*}"
    chown -h 65534:65534 "${link%%:*}"
    status=0
    "$BIN/tokivu" --autostart on >/dev/null 2>"$TMP/err" || status=$?
    [ "$status" -eq 1 ] && grep -q "symbolic link" "$TMP/err" ||
      fail "--autostart on as root through ${link%%:*} -> ${link#*:} exited $status: $(cat "$TMP/err")"
    [ "$(cat "$TMP/roots/f")" = "root's own" ] && [ "$(ls "$TMP/roots")" = f ] ||
      fail "--autostart on as root wrote through ${link%%:*} -> ${link#*:}"
  done
  # Off removes the link the entry is, not what it leads to.
  rm -rf "$HOME/.config/autostart"
  mkdir "$HOME/.config/autostart"
  chown 65534:65534 "$HOME/.config/autostart"
  ln -s "$TMP/roots/f" "$entry"
  "$BIN/tokivu" --autostart off >/dev/null || fail "--autostart off as root with the entry a link did not exit 0"
  [ ! -L "$entry" ] && [ "$(cat "$TMP/roots/f")" = "root's own" ] || fail "--autostart off did not remove just the link"
  rm -rf "$HOME/.config" "$TMP/roots"
fi

# --export-pack writes a pack into a new folder, and nothing into one that
# holds anything: an artist's pictures may be there before any pack.ini.
mkdir -p "$TMP/export/artist"
echo drawn >"$TMP/export/artist/X1.png"
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$TMP/export"
tokivu --export-pack "$TMP/export/mine" >/dev/null || fail "--export-pack into a new folder did not exit 0"
[ -f "$TMP/export/mine/X1.png" ] && [ -f "$TMP/export/mine/pack.ini" ] || fail "--export-pack wrote no pack"
status=0
tokivu --export-pack "$TMP/export/artist" >/dev/null 2>"$TMP/err" || status=$?
[ "$status" -eq 1 ] && grep -q "not empty: nothing written" "$TMP/err" ||
  fail "--export-pack into a folder with a picture exited $status: $(cat "$TMP/err")"
[ "$(cat "$TMP/export/artist/X1.png")" = drawn ] && [ ! -e "$TMP/export/artist/pack.ini" ] ||
  fail "--export-pack wrote into a folder that held a picture"

# What it refuses: one line naming it as typed and the usual pointer to the
# help, status 2, nothing written.
for args in "--frobnicate" "-frobnicate" "--frobnicate=1" "--autostart maybe" "--autostart" "stray" \
  "--autostart on --frobnicate" "--countdown" "--countdown 0" "--countdown 0:60" "--countdown 300:01" \
  "--countdown 1:5" "--countdown -1" "--alarm 24:00" "--alarm 7" "--alarm 07:30pm" "--alarm of" \
  "--stop-alarm now" "--countdown 5 stray" "--countdown 5 --stop-alarm" "--alarm 07:30 --alarm-dialog" \
  "--pack builtin --alarm" "--export-pack $TMP/export --list-packs" "--alarm 07:30 --repeat fortnightly" \
  "--alarm off --repeat daily" "--repeat" "--chime maybe" "--snooze now" "--snooze --stop-alarm"; do
  set +e
  # shellcheck disable=SC2086
  tokivu $args >"$TMP/out" 2>"$TMP/err"
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "'$args' exited $status, not 2"
  [ ! -s "$TMP/out" ] || fail "'$args' printed on stdout: $(cat "$TMP/out")"
  [ "$(wc -l <"$TMP/err")" -eq 2 ] && [ "$(sed -n 2p "$TMP/err")" = "Try 'tokivu --help' for more information." ] \
    || fail "'$args' did not give one line of error and the pointer to the help: $(cat "$TMP/err")"
  word=${args##* }; word=${word%=*}
  head -1 "$TMP/err" | grep -qF -- "'$word'" || fail "'$args': the error does not name '$word': $(cat "$TMP/err")"
done
[ -z "$(ls -A "$HOME")" ] || fail "a refused command line wrote into HOME: $(ls -A "$HOME")"

# No display to show the clock on: one line saying so and status 1, not
# Qt's abort, whatever the reason.
mkdir -m 700 "$TMP/runtime"
[ "$(id -u)" -ne 0 ] || chown 65534:65534 "$TMP/runtime"
for display in "" "DISPLAY=:7999" "WAYLAND_DISPLAY=tokivu-none" "WAYLAND_DISPLAY=tokivu-none QT_QPA_PLATFORM=wayland"; do
  status=0
  # shellcheck disable=SC2086
  env XDG_RUNTIME_DIR="$TMP/runtime" $display "${as_user[@]}" "$BIN/tokivu" >"$TMP/out" 2>"$TMP/err" || status=$?
  [ "$status" -eq 1 ] || fail "without a display (${display:-nothing set}) the clock exited $status, not 1"
  [ "$(wc -l <"$TMP/err")" -eq 1 ] && grep -q "no display to show the clock on" "$TMP/err" \
    || fail "without a display (${display:-nothing set}) it did not say so in one line: $(cat "$TMP/err")"
done

# A start that waits for a clock holding the channel but not answering (one
# ending behind its last error box) gives up at Ctrl+C, as a terminal expects.
# The starts above, with no display, left the channel's lock file behind.
lock=$(echo "$TMP"/runtime/tokivu-*.lock)
if [ -f "$lock" ]; then
  exec 9<"$lock"
  flock -n 9 || fail "could not hold the channel's lock"
  env XDG_RUNTIME_DIR="$TMP/runtime" "${as_user[@]}" "$BIN/tokivu" --stop-alarm >"$TMP/out" 2>"$TMP/err" &
  waiting=$!
  sleep 1
  kill -INT "$waiting"
  for _ in $(seq 50); do kill -0 "$waiting" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$waiting" 2>/dev/null; then
    fail "a start waiting for the clock went on after Ctrl+C"
    kill -9 "$waiting"
  fi
  status=0
  wait "$waiting" || status=$?
  [ "$status" -eq 1 ] && grep -q "stopped while waiting" "$TMP/err" ||
    fail "a start stopped while waiting exited $status: $(cat "$TMP/err")"
  exec 9<&-

  # A clock in its last moments drops a request it has not answered: the
  # start tries again rather than calling it silent, and finds no clock once
  # that one has let the channel go.
  rm -f "$TMP/ending-ready"
  python3 - "$lock" "${lock%.lock}.socket" "$TMP/ending-ready" <<'EOF' &
import fcntl, os, socket, sys, time
lock = open(sys.argv[1])
fcntl.flock(lock, fcntl.LOCK_EX)
path = sys.argv[2]
if os.path.exists(path):
    os.unlink(path)
server = socket.socket(socket.AF_UNIX)
server.bind(path)
os.chmod(path, 0o777)
server.listen(1)
open(sys.argv[3], "w").close()
connection, _ = server.accept()
connection.recv(4096)
connection.close()
time.sleep(0.5)
server.close()
os.unlink(path)
fcntl.flock(lock, fcntl.LOCK_UN)
EOF
  ending=$!
  for _ in $(seq 50); do [ -e "$TMP/ending-ready" ] && break; sleep 0.1; done
  status=0
  env XDG_RUNTIME_DIR="$TMP/runtime" "${as_user[@]}" "$BIN/tokivu" --stop-alarm >"$TMP/out" 2>"$TMP/err" || status=$?
  wait "$ending" || fail "the ending clock's stand-in failed"
  [ "$status" -eq 1 ] && grep -q "no clock is running for these settings" "$TMP/err" ||
    fail "a request dropped by an ending clock gave $status: $(cat "$TMP/err")"
else
  fail "the starts without a display left no channel lock in $TMP/runtime"
fi

[ "$failures" -eq 0 ] && echo "command line: all checks passed"
exit "$((failures > 0))"
