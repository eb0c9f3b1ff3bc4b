#!/usr/bin/env bash
# The trainer's CPU while it sends, thread by thread: the program driven in tmux to sending at
# SPEED (tools/drive_trainer.sh), then the CPU time of each of its threads (the run time in
# /proc/PID/task/*/schedstat, in nanoseconds) over SECONDS as a share of the wall time.
# Usage: tools/sending_cpu.sh 200|1000|2000 [SECONDS] [BINARY]
# The sound is as the environment says (MORZ_AUDIO, MORZ_SOUNDBOARD, PULSE_SERVER).
set -euo pipefail
speed=${1:?speed: 200, 1000 or 2000}
seconds=${2:-30}
here=$(cd "$(dirname "$0")/.." && pwd)
binary=${3:-$here/build/morz}
. "$here/tools/drive_trainer.sh"

start_trainer "$binary"
start_sending "$speed"
sleep 8  # past the preamble, into the groups
pid=$(trainer_pid)
[ -n "$pid" ] || { echo "no trainer process" >&2; exit 1; }

ticks() {  # "tid name run-time-ns" for every thread
  local t name run
  for t in /proc/"$pid"/task/*; do
    read -r run _ < "$t/schedstat" 2>/dev/null || continue
    name=$(cat "$t/comm")
    echo "${t##*/} ${name// /_} $run"
  done
}
before=$(ticks)
t0=$(date +%s.%N)
sleep "$seconds"
after=$(ticks)
t1=$(date +%s.%N)
echo "speed $speed, ${seconds} s, MORZ_AUDIO=${MORZ_AUDIO:-auto} MORZ_SOUNDBOARD=${MORZ_SOUNDBOARD:-sb16}, load $(cut -d' ' -f1-3 /proc/loadavg)"
join <(echo "$before" | sort) <(echo "$after" | sort) | awk -v wall="$(echo "$t1 - $t0" | bc)" '
  { pct = ($5 - $3) / 1e9 / wall * 100; total += pct; printf "  %-16s %6.2f %%\n", $2, pct }
  END { printf "  %-16s %6.2f %%\n", "total", total }'
