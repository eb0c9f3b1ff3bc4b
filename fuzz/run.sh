#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (with AddressSanitizer and UBSan) and runs
# each for a bounded time. Usage: fuzz/run.sh [seconds per target, default 60]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=${FUZZ_BUILD_DIR:-$here/build-fuzz}
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -I"$here" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "$here/fuzz/key_decoder_fuzz.cpp" "$here/pc/terminal/key_decoder.cpp" "$here/pc/terminal/cp437.cpp" \
  -o "$out/key_decoder_fuzz"
"$out/key_decoder_fuzz" -max_total_time="$seconds" -artifact_prefix="$out/" -max_len=256 -print_final_stats=1 "$out/corpus"
