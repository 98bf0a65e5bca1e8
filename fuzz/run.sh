#!/bin/bash
# Builds the WAVE reader's fuzz target with clang in its own folder and runs it
# for a bounded time on a seed corpus made here.
#   fuzz/run.sh [seconds]          (default 60; FUZZ_BUILD_DIR overrides the folder)
# Exits non-zero if the build fails or the fuzzer finds a crash.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
seconds="${1:-60}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
cxx="$(command -v clang++-14 || command -v clang++)"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" wave_file_fuzz >/dev/null

corpus="$build/corpus"
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$corpus" "$seeds" "$build/crashes"

# little-endian 16 and 32 bits, as printf escapes
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
le32() { printf '%s%s' "$(le16 $(($1 & 65535)))" "$(le16 $((($1 >> 16) & 65535)))"; }

# seed NAME TAG CHANNELS RATE BITS DATA_BYTES [EXTRA_CHUNK_BYTES]
seed() {
    local name=$1 tag=$2 ch=$3 rate=$4 bits=$5 n=$6 extra=${7:-}
    local align=$((ch * bits / 8))
    local fmt data pad=""
    fmt="fmt $(le32 16)$(le16 "$tag")$(le16 "$ch")$(le32 "$rate")$(le32 $((rate * align)))$(le16 $align)$(le16 "$bits")"
    data="data$(le32 "$n")$(head -c "$n" /dev/zero | tr '\0' '\200' | od -An -v -tx1 | tr -d ' \n' | sed 's/../\\x&/g')"
    (( n % 2 )) && pad='\x00'
    local body="WAVE${extra}${fmt}${data}${pad}"
    local size
    size=$(printf "$body" | wc -c)
    printf "RIFF$(le32 "$size")$body" > "$seeds/$name"
}

seed u8_mono_22050_odd 1 1 22050 8 33 "fact$(le32 4)$(le32 33)"
seed u8_stereo_11025 1 2 11025 8 40
seed s16_mono_44100 1 1 44100 16 64 "LIST$(le32 3)abc\x00"
seed s16_stereo_48000 1 2 48000 16 64
seed s16_mono_8000 1 1 8000 16 20
printf 'RIFF\xff\xff\xff\xffWAVEdata\xff\xff\xff\xff' > "$seeds/huge_sizes"
printf 'RIFF\x04\x00\x00\x00WAVE' > "$seeds/header_only"
for f in "$root"/resources/PBC*.wav; do
    [[ -f $f ]] && cp "$f" "$seeds/"
done

cd "$build/crashes"
"$build/wave_file_fuzz" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=1024 \
    -print_final_stats=1 "$corpus" "$seeds"
