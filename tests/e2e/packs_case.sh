# Character packs: a pack made here from the exported pictures, listed,
# chosen with --pack and with P, its pixels on screen as the frame tool
# composes them, the choice kept; and a table of bad packs, each piece of
# which falls back to the built-in one and is named.

# Packs only in this case's own folders.
use_own_packs() {
  export XDG_DATA_HOME="$E2E_TMP/packs-$1" XDG_DATA_DIRS="$E2E_TMP/packs-$1/none"
  PACKS="$XDG_DATA_HOME/tokivu/packs"
  mkdir -p "$PACKS"
}

# The built-in character exported as pack $1, its pictures turned negative
# and written as truecolour PNG, renamed $2.
make_negative_pack() {
  local pack="$PACKS/$1" f
  "$TOKIVU" --export-pack "$pack" >/dev/null || fail "--export-pack failed" || return 1
  for f in "$pack"/X*.png "$pack"/A*.png "$pack"/Z.png; do convert "$f" -negate "PNG24:$f"; done
  sed -i "s/^name = .*/name = $2/" "$pack/pack.ini"
}

# The share of the window's pixels in screenshot $1 equal to frame $2.
window_share() {
  local wx wy
  read -r wx wy < <(window_pos)
  python3 "$E2E_DIR/img.py" match "$1" "$wx" "$wy" "$2" 0 0
}

# The clock at scene $2's home view, hands and read-outs off, against the
# frame tool's frame of it for pack $1 ("builtin" too): the share of equal
# pixels (the face may blink between them).
scene_share() {
  local shot="$E2E_TMP/pack-shot-$1-$2.png" frame="$E2E_TMP/pack-frame-$1-$2.png"
  "$TOKIVU_FRAME" --pack "$1" --scene "$2" --ana 0 --dig 0 --out "$frame" 2>/dev/null
  key space
  sleep 0.5
  screenshot "$shot"
  window_share "$shot" "$frame"
}

# A PNG picture $1 of $2 × $3 grey pixels, of the size its place asks for,
# whose pixel data unpacks to $4 MiB of zeros: a couple of megabytes on disk.
make_bomb_png() {
  python3 - "$@" <<'PY'
import struct, sys, zlib
out, width, height, mib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
packer, zeros = zlib.compressobj(9), bytes(1 << 20)
data = b''.join(packer.compress(zeros) for _ in range(mib)) + packer.flush()
with open(out, 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 0, 0, 0, 0)) +
            chunk(b'IDAT', data) + chunk(b'IEND', b''))
PY
}

# Whether share $1 is at least $2.
at_least() { python3 -c "import sys; sys.exit(0 if float('$1') >= $2 else 1)"; }

# A choice is seen at once: the clock has changed to scene $2, which shows
# the character $1 (chosen by $3), and the settings keep the choice.
scene_is() {
  local character=$1 scene=$2 share
  share=$(scene_share "$character" "$scene")
  note "$3, scene $scene: $share of the window is $character's"
  at_least "$share" 0.9 || fail "scene $scene is not $character's" || return 1
  grep -qx "pack=$character" "$CLOCK_DIR/Tokivu.ini" || fail "$3's choice is not in the settings" || return 1
}

case_98_a_character_pack_is_listed_chosen_shown_and_kept() {
  use_own_packs good
  make_negative_pack night Night
  local listing share
  listing=$("$TOKIVU" --list-packs)
  note "$(printf '%s' "$listing" | head -2 | tail -1)"
  grep -q '^night  *Night, by the PUVELIchan Clock project (CC BY 4.0)$' <<<"$listing" ||
    fail "--list-packs does not list the pack: $listing" || return 1

  # A clock started with the pack, stopped after 100 ticks of a scripted day,
  # shows exactly the frame tool's frame of that tick.
  local dir="$E2E_TMP/pack-scripted"
  mkdir -p "$dir" && cp "$TOKIVU" "$dir/tokivu"
  printf '[Tokivu]\nsound=0\ncolor=3\n' >"$dir/Tokivu.ini"
  "$TOKIVU_FRAME" --settings "$dir/Tokivu.ini" --pack night --time 10:08:30 --seed 1 --ticks 100 \
    --out "$dir/frame.png" 2>/dev/null
  "$TOKIVU_FRAME" --settings "$dir/Tokivu.ini" --time 10:08:30 --seed 1 --ticks 100 --out "$dir/builtin.png" 2>/dev/null
  (cd "$dir" && TOKIVU_TEST_TIME=10:08:30 TOKIVU_TEST_SEED=1 TOKIVU_TEST_TICKS=100 \
    exec "$dir/tokivu" --pack night >"$dir/out.log" 2>&1) &
  CLOCK_PID=$!
  E2E_PIDS+=("$CLOCK_PID")
  wait_for_window || fail "the clock with --pack did not show" || return 1
  for _ in $(seq 600); do grep -q "stopped after 100 ticks" "$dir/out.log" && break; sleep 0.1; done
  sleep 0.5
  screenshot "$dir/screen.png"
  share=$(window_share "$dir/screen.png" "$dir/frame.png")
  note "started with --pack: $share of the window equals the pack's frame," \
    "$(window_share "$dir/screen.png" "$dir/builtin.png") the built-in one's"
  [ "$share" = "1.0000" ] || fail "the window is not the pack's frame" || return 1
  grep -q "pack night (Night)" "$dir/out.log" || fail "the start did not say the pack: $(cat "$dir/out.log")" || return 1
  stop_clock

  # A running clock: --pack, then P, each seen at once as the next scene,
  # kept in the settings.
  start_clock pack-choice "$QUIET_SETTINGS"
  local reply
  reply=$("$CLOCK_DIR/tokivu" --pack night) || fail "--pack night failed" || return 1
  note "$reply"
  scene_is night 2 "--pack night" || return 1
  key p
  scene_is builtin 3 "P" || return 1
  key p
  stop_clock
  grep -qx 'pack=night' "$CLOCK_DIR/Tokivu.ini" || fail "the second P's choice is not in the settings" || return 1

  run_clock
  share=$(scene_share night 1)
  note "restarted: $share of scene 1 is the pack's"
  at_least "$share" 0.9 || fail "the pack did not come back at the next start" || return 1

  "$CLOCK_DIR/tokivu" --pack builtin >/dev/null || fail "--pack builtin failed" || return 1
  share=$(scene_share builtin 2)
  note "--pack builtin, scene 2: $share of the window is the built-in character's"
  at_least "$share" 0.9 || fail "--pack builtin did not return" || return 1
  stop_clock
  grep -qx 'pack=builtin' "$CLOCK_DIR/Tokivu.ini" || fail "--pack builtin is not in the settings" || return 1
}

case_99_bad_packs_fall_back_piece_by_piece_and_are_named() {
  use_own_packs bad
  make_negative_pack outside Outside
  mv "$PACKS/outside" "$E2E_TMP/packs-bad/outside"
  local bad="$PACKS/bad"
  "$TOKIVU" --export-pack "$bad" >/dev/null
  # piece|how it is broken|what is said (the start of a line)
  # Pixel data of 2 GiB: unpacked whole, it took seconds at every scene change.
  make_bomb_png "$E2E_TMP/bomb.png" 640 480 2048
  local rows=(
    "X5|cp '$E2E_TMP/bomb.png' '$bad/X5.png'|X5.png: its pixel data unpacks to more than the 307680 bytes its header implies"
    "X3|convert '$bad/X3.png' -crop 640x400+0+0 +repage '$bad/X3.png'|X3.png: 640 × 400, must be 640 × 480"
    "X4|printf '\\x89PNG\\r\\n\\x1a\\n\\0\\0\\0\\x0dIHDR\\0\\0\\x75\\x30\\0\\0\\x75\\x30\\x08\\x06\\0\\0\\0' >'$bad/X4.png'|X4.png: 30000 × 30000, must be 640 × 480"
    "X1|head -c 3000 '$E2E_TMP/packs-bad/outside/X1.png' >'$bad/X1.png'|X1.png: cannot be decoded"
    "pose 1|sed -i 's/^mouth = 125, 133, 135, 147/mouth = 10, 10, 20, 20/' '$bad/pack.ini'|pack.ini [Pose1] mouth: 10,10 to 20,20 is not inside the face frame"
    "X6|ln -sf '$E2E_TMP/packs-bad/outside/X6.png' '$bad/X6.png'|X6.png: a symbolic link out of the pack's folder"
    "a pack.ini of junk|mkdir -p '$PACKS/junk' && head -c 2000 '$bad/X2.png' >'$PACKS/junk/pack.ini'|pack.ini: no name, author or license in [Pack]"
    "a pack folder out of the packs folder|ln -s '$E2E_TMP/packs-bad/outside' '$PACKS/linked'|linked: a symbolic link out of the packs folder"
  )
  local row piece how said listing status
  for row in "${rows[@]}"; do
    IFS='|' read -r piece how said <<<"$row"
    bash -c "$how" || fail "could not break $piece" || return 1
  done
  # An interlaced picture is a good one: its seven passes are counted.
  convert "$bad/X9.png" -interlace PNG "$bad/X9.png"
  listing=$("$TOKIVU" --list-packs 2>/dev/null)
  for row in "${rows[@]}"; do
    IFS='|' read -r piece how said <<<"$row"
    grep -qF "   $said" <<<"$listing" || fail "--list-packs does not name $piece: $listing" || return 1
  done
  ! grep -q "X9.png" <<<"$listing" || fail "the interlaced X9 is refused: $listing" || return 1
  note "--list-packs names all ${#rows[@]} problems"

  # The built-in piece in the broken one's place: the frames are the built-in character's.
  local scene
  for scene in 1 3 4 6; do
    "$TOKIVU_FRAME" --pack bad --scene "$scene" --ticks 3 --out "$E2E_TMP/bad-$scene.png" 2>/dev/null
    "$TOKIVU_FRAME" --pack linked --scene "$scene" --ticks 3 --out "$E2E_TMP/linked-$scene.png" 2>/dev/null
    "$TOKIVU_FRAME" --scene "$scene" --ticks 3 --out "$E2E_TMP/builtin-$scene.png" 2>/dev/null
    cmp -s "$E2E_TMP/bad-$scene.png" "$E2E_TMP/builtin-$scene.png" || fail "scene $scene of the bad pack is not built in" || return 1
    cmp -s "$E2E_TMP/linked-$scene.png" "$E2E_TMP/builtin-$scene.png" || fail "the linked pack is followed" || return 1
  done

  # An export says why it cannot make or use its folder, in the system's words.
  # In a folder the second account can reach, the locked one its own.
  local export target
  export=$(mktemp -d /tmp/tokivu-export.XXXXXX)
  mkdir -p "$export/full" "$export/locked" && touch "$export/file" "$export/full/X1.png"
  chmod 755 "$export" && chmod 555 "$export/locked"
  # target|how it is run|what is said
  local exports=(
    "$export/file||cannot make the folder $export/file: it is a file, not a folder"
    "$export/file/pack||cannot make the folder $export/file/pack: $export/file is a file, not a folder"
    "$export/full||$export/full is not empty: nothing written"
    "$export/locked/pack|setpriv --reuid=nobody --regid=nogroup --clear-groups|cannot make the folder $export/locked/pack: Permission denied"
  )
  for row in "${exports[@]}"; do
    IFS='|' read -r target how said <<<"$row"
    status=0
    $how "$TOKIVU" --export-pack "$target" >/dev/null 2>"$E2E_TMP/export.err" || status=$?
    [ "$status" = 1 ] && grep -qF "tokivu: $said" "$E2E_TMP/export.err" ||
      fail "--export-pack $target gave $status: $(cat "$E2E_TMP/export.err")" || return 1
  done
  rm -rf "$export"
  note "--export-pack names why for all ${#exports[@]} folders"

  # An id that leaves the packs folder is no id.
  status=0
  "$TOKIVU" --pack ../bad/../night >/dev/null 2>"$E2E_TMP/bad-id.err" || status=$?
  [ "$status" = 2 ] && grep -q "not '../bad/../night'" "$E2E_TMP/bad-id.err" ||
    fail "--pack ../ gave $status: $(cat "$E2E_TMP/bad-id.err")" || return 1

  # The clock runs on the bad pack through every scene and back to the
  # first, showing the built-in pieces, and names each problem once: the
  # bomb scene too, without freezing on it.
  start_clock pack-bad "$QUIET_SETTINGS"
  "$CLOCK_DIR/tokivu" --pack bad >/dev/null || fail "--pack bad failed" || return 1
  # Seen at once: scene 2; then round to scene 1.
  sleep 1
  local i
  for i in $(seq 15); do key Return; done
  kill -0 "$CLOCK_PID" || fail "the clock ended" || return 1
  share=$(scene_share builtin 1)
  note "scene 1 of the bad pack, after every scene: $share of the window is the built-in character's"
  at_least "$share" 0.9 || fail "scene 1 of the bad pack is not built in" || return 1
  for row in "${rows[@]:0:6}"; do
    IFS='|' read -r piece how said <<<"$row"
    [ "$(grep -cF "tokivu: pack bad: $said" "$CLOCK_DIR/out.log")" = 1 ] ||
      fail "$piece is not named once: $(cat "$CLOCK_DIR/out.log")" || return 1
  done
  stop_clock
}
