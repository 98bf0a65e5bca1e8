#!/bin/bash
# Builds the INI fuzz target with clang (libFuzzer, ASan, UBSan) in its own
# build folder and runs it for a bounded time. Exits non-zero on a finding;
# the crashing input is left in <build>/crashes/.
#
#   fuzz/run_ini.sh [seconds] [build-folder]
#
# seconds defaults to 60; build-folder to build-fuzz-ini in the repository
# root. The corpus grows in <build>/corpus and is reused by the next run.
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${2:-$root/build-fuzz-ini}
cxx=${CXX_FUZZ:-$(command -v clang++ || command -v clang++-14)}

cmake -S "$root/fuzz/ini" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target ini_fuzz

mkdir -p "$build/corpus" "$build/crashes"
# Each input is saved three times; on tmpfs the fsyncs cost nothing.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi

exec "$build/ini_fuzz" \
  -max_total_time="$seconds" \
  -max_len=65536 \
  -timeout=10 \
  -rss_limit_mb=2048 \
  -print_final_stats=1 \
  -dict="$root/fuzz/ini/ini.dict" \
  -artifact_prefix="$build/crashes/" \
  "$build/corpus" "$root/fuzz/ini/seeds"
