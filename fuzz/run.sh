#!/bin/bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each for
# a bounded time. Exits non-zero if the build fails or a target finds a crash;
# the input is left in <build>/crashes/<target>/.
#
#   fuzz/run.sh [seconds] [target...]
#
# seconds (default 60) is per target; the targets are wave_file, ini, pack and
# four_bit_bmp (default all four). FUZZ_BUILD_DIR overrides the build folder
# (build-fuzz in the repository root); each target's corpus grows in
# <build>/corpus/<target> and is reused by the next run.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(wave_file ini pack four_bit_bmp)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
cxx=${CXX_FUZZ:-$(command -v clang++-14 || command -v clang++)}

for target in "${targets[@]}"; do
  case $target in
    wave_file | ini | pack | four_bit_bmp) ;;
    *) echo "fuzz/run.sh: unknown target '$target' (wave_file, ini, pack, four_bit_bmp)" >&2; exit 2 ;;
  esac
done

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${targets[@]/%/_fuzz}" >/dev/null

# little-endian 16 and 32 bits and big-endian 32, as printf escapes
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
le32() { printf '%s%s' "$(le16 $(($1 & 65535)))" "$(le16 $((($1 >> 16) & 65535)))"; }
be32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((($1 >> 24) & 255)) $((($1 >> 16) & 255)) $((($1 >> 8) & 255)) $(($1 & 255)); }

# wave_seed FOLDER NAME TAG CHANNELS RATE BITS DATA_BYTES [EXTRA_CHUNK_BYTES]
# A TAG of ext1 or ext3 is WAVE_FORMAT_EXTENSIBLE around PCM or float, with
# the usual speakers for that many channels.
wave_seed() {
  local dir=$1 name=$2 tag=$3 ch=$4 rate=$5 bits=$6 n=$7 extra=${8:-}
  local align=$((ch * bits / 8))
  local fmt data pad="" body size head
  head="$(le16 "$ch")$(le32 "$rate")$(le32 $((rate * align)))$(le16 $align)$(le16 "$bits")"
  case $tag in
    ext*)
      fmt="fmt $(le32 40)$(le16 65534)$head$(le16 22)$(le16 "$bits")$(le32 $(((1 << ch) - 1)))"
      fmt+="$(le16 "${tag#ext}")\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
      ;;
    *) fmt="fmt $(le32 16)$(le16 "$tag")$head" ;;
  esac
  data="data$(le32 "$n")$(head -c "$n" /dev/zero | tr '\0' '\200' | od -An -v -tx1 | tr -d ' \n' | sed 's/../\\x&/g')"
  ((n % 2)) && pad='\x00'
  body="WAVE${extra}${fmt}${data}${pad}"
  size=$(printf "$body" | wc -c)
  printf "RIFF$(le32 "$size")$body" >"$dir/$name"
}

# Small valid sounds of every supported shape and a few broken headers, made
# here so that no binary seed is kept in the repository; the built-in sounds too.
wave_seeds() {
  local dir=$1 f
  wave_seed "$dir" u8_mono_22050_odd 1 1 22050 8 33 "fact$(le32 4)$(le32 33)"
  wave_seed "$dir" u8_stereo_11025 1 2 11025 8 40
  wave_seed "$dir" s16_mono_44100 1 1 44100 16 64 "LIST$(le32 3)abc\x00"
  wave_seed "$dir" s16_stereo_48000 1 2 48000 16 64
  wave_seed "$dir" s16_mono_8000 1 1 8000 16 20
  wave_seed "$dir" s24_stereo_96000 1 2 96000 24 60
  wave_seed "$dir" s32_mono_192000 1 1 192000 32 64
  wave_seed "$dir" f32_stereo_44100 3 2 44100 32 64
  wave_seed "$dir" ext_s24_six_48000 ext1 6 48000 24 72
  wave_seed "$dir" ext_f32_eight_48000 ext3 8 48000 32 64
  printf 'RIFF\xff\xff\xff\xffWAVEdata\xff\xff\xff\xff' >"$dir/huge_sizes"
  printf 'RIFF\x04\x00\x00\x00WAVE' >"$dir/header_only"
  for f in "$root"/resources/PBC*.wav; do
    [[ -f $f ]] && cp "$f" "$dir/"
  done
}

# Picture headers of every kind the pack reader knows, at sizes right and
# wrong, made here like the sounds; the text seeds are in seeds/pack.
picture_seeds() {
  local dir=$1
  png() { printf "\x89PNG\r\n\x1a\n$(be32 13)IHDR$(be32 "$2")$(be32 "$3")\x$4\x$5\x00\x00\x00" >"$dir/$1"; }
  bmp() { printf "BM$(le32 0)$(le32 0)$(le32 54)$(le32 "$2")$(le32 "$3")$(le32 "$4")$(le16 1)$(le16 "$5")" >"$dir/$1"; }
  png png_scene 640 480 08 02
  png png_indexed 640 480 04 03
  png png_huge 30000 30000 08 06
  png png_face 121 66 10 04
  bmp bmp_scene 40 640 480 24
  bmp bmp_top_down 124 640 $((-480 & 0xffffffff)) 32
  bmp bmp_face 40 121 66 4
  printf "BM$(le32 0)$(le32 0)$(le32 26)$(le32 12)$(le16 640)$(le16 480)$(le16 1)$(le16 8)" >"$dir/bmp_os2"
  cp "$here"/seeds/pack/* "$dir/"
}

# The built-in pictures, a scene, a face frame and the panel among them, and
# small pictures of odd and even widths with the optional fields in both forms.
four_bit_bmp_seeds() {
  local dir=$1 f
  # four_bit_bmp_seed NAME WIDTH HEIGHT IMAGE_SIZE_STATED RESOLUTION COLOURS_USED
  four_bit_bmp_seed() {
    local row=$((($2 * 4 + 31) / 32 * 4)) pixels palette="" i
    pixels=$((row * $3))
    for i in $(seq 0 15); do palette+="\\x$(printf %02x $((i * 16)))\\x$(printf %02x $((255 - i)))\\x$(printf %02x $((i * 17)))\\x00"; done
    printf "BM$(le32 $((118 + pixels)))$(le32 0)$(le32 118)$(le32 40)$(le32 "$2")$(le32 "$3")$(le16 1)$(le16 4)$(le32 0)$(le32 $(($4 ? pixels : 0)))$(le32 "$5")$(le32 "$5")$(le32 "$6")$(le32 0)$palette" >"$dir/$1"
    head -c "$pixels" /dev/zero | tr '\0' '\047' >>"$dir/$1"
  }
  four_bit_bmp_seed odd_3x2 3 2 1 3000 16
  four_bit_bmp_seed even_8x3_zero_fields 8 3 0 0 0
  four_bit_bmp_seed one_pixel 1 1 1 3000 0
  for f in X1 A11 A24 A71 Z; do
    [[ -f $root/resources/$f.bmp ]] && cp "$root/resources/$f.bmp" "$dir/"
  done
}

# The INI target saves each input three times; on tmpfs the fsyncs cost nothing.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi

for target in "${targets[@]}"; do
  corpus=$build/corpus/$target crashes=$build/crashes/$target
  mkdir -p "$corpus" "$crashes"
  case $target in
    wave_file)
      seeds=$build/seeds/wave_file
      rm -rf "$seeds" && mkdir -p "$seeds"
      wave_seeds "$seeds"
      options=(-max_len=16384 -rss_limit_mb=1024)
      ;;
    pack)
      seeds=$build/seeds/pack
      rm -rf "$seeds" && mkdir -p "$seeds"
      picture_seeds "$seeds"
      options=(-max_len=16384 -rss_limit_mb=1024 -dict="$here/pack.dict")
      ;;
    four_bit_bmp)
      seeds=$build/seeds/four_bit_bmp
      rm -rf "$seeds" && mkdir -p "$seeds"
      four_bit_bmp_seeds "$seeds"
      options=(-max_len=160000 -rss_limit_mb=1024)
      ;;
    ini)
      seeds=$here/seeds/ini
      options=(-max_len=65536 -rss_limit_mb=2048 -dict="$here/ini.dict")
      ;;
  esac
  echo "== fuzzing $target for $seconds s"
  "$build/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "${options[@]}" "$corpus" "$seeds"
done
