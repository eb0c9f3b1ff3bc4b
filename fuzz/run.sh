#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (with AddressSanitizer and UBSan) and runs one
# of them, or each in turn, for a bounded time. A failed property, a crash, a sanitizer report
# or an input that runs longer than the time limit stops the run with the input saved.
# Usage: fuzz/run.sh [TARGET|all] [SECONDS per target, default 60] [more libFuzzer options]
# Targets: key_decoder settings callsign_bank document text_out progress command_line environment
# pc_keyboard dos_search.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-all}
seconds=${2:-60}
shift $(( $# > 2 ? 2 : $# ))
out=${FUZZ_BUILD_DIR:-$here/build-fuzz}
jobs=${FUZZ_BUILD_JOBS:-$(nproc)}
all=(key_decoder settings callsign_bank document text_out progress command_line environment pc_keyboard dos_search)
if [ "$target" = all ]; then targets=("${all[@]}"); else targets=("$target"); fi
CXX=clang++ cmake -S "$here" -B "$out" -DMORZ_FUZZ=ON -DMORZ_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j"$jobs" --target $(printf '%s_fuzz ' "${targets[@]}") >/dev/null
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t"
  max_len=4096
  if [ "$t" = document ] || [ "$t" = progress ]; then max_len=32768; fi
  if [ "$t" = text_out ]; then max_len=1024; fi
  if [ "$t" = command_line ]; then max_len=512; fi
  if [ "$t" = environment ]; then max_len=256; fi
  # Documents saved by the trainer start a target whose inputs a fuzzer would hardly make up.
  seeds=()
  if [ -d "$here/fuzz/seeds/$t" ]; then seeds=("$here/fuzz/seeds/$t"); fi
  echo "== $t: ${seconds} s"
  status=0
  "$out/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -artifact_prefix="$out/artifacts/$t/" -print_final_stats=1 "$@" "$out/corpus/$t" ${seeds[@]+"${seeds[@]}"} \
    >"$out/$t.log" 2>&1 || status=$?
  grep -E '^(stat::|SUMMARY|property failed)|ERROR|Test unit written|Done [0-9]+ runs' "$out/$t.log" || true
  if [ "$status" -ne 0 ]; then
    echo "$t failed (exit $status); the log is $out/$t.log"
    exit "$status"
  fi
done
