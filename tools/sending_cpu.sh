#!/usr/bin/env bash
# The trainer's CPU while it sends, thread by thread: the program in an 80 x 25 tmux pane on a
# private tmux server, driven as a user would, and the utime + stime of each of its threads
# (from /proc/PID/task/*/stat) over SECONDS as a share of the wall time.
#   200:  a timed Letter test at 200 characters per minute from the menu (F1, Enter)
#   2000: High Speed Morse practice (menu item 14) raised from 1000 to 2000 (Up 100 times)
# Usage: tools/sending_cpu.sh 200|2000 [SECONDS] [BINARY]
# The sound is as the environment says (MORZ_AUDIO, MORZ_SOUNDBOARD, PULSE_SERVER).
set -euo pipefail
speed=${1:?speed: 200 or 2000}
seconds=${2:-30}
here=$(cd "$(dirname "$0")/.." && pwd)
binary=${3:-$here/build/morz}
dir=$(mktemp -d)
sock=morz-cpu-$$
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT

envs=()
for v in MORZ_AUDIO MORZ_SOUNDBOARD PULSE_SERVER PULSE_RUNTIME_PATH XDG_RUNTIME_DIR MORZ_SCREEN; do
  if [ -n "${!v:-}" ]; then envs+=("$v=${!v}"); fi
done
tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
  "cd $dir && exec env TERM=xterm-256color ${envs[*]:-} $binary; sleep 5"

shows() {  # waits up to $2 seconds for the pane to show $1
  for _ in $(seq $(( $2 * 10 ))); do
    if tmux -L "$sock" capture-pane -p | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "the screen never showed \"$1\":" >&2
  tmux -L "$sock" capture-pane -p >&2
  exit 1
}
key() { tmux -L "$sock" send-keys "$@"; sleep 0.05; }

shows "F1:Menu" 30
key F1
shows "MOR trainer" 10
if [ "$speed" = 200 ]; then
  key Enter
  shows "Esc: Abort Trainer" 10
  sleep 8  # past the preamble, into the groups
else
  for _ in $(seq 13); do key Down; done
  key Enter
  shows "chars/word" 10
  for _ in $(seq 100); do key Up; done
  shows "2000" 10
  sleep 3
fi

# The trainer is the guardian's child; the guardian runs in the pane.
pane=$(tmux -L "$sock" display-message -p '#{pane_pid}')
pid=""
most=0
for p in $pane $(pgrep -P "$pane" || true); do
  n=$(ls /proc/"$p"/task 2>/dev/null | wc -l)
  if [ "$n" -gt "$most" ]; then most=$n; pid=$p; fi
done
[ -n "$pid" ] || { echo "no trainer process" >&2; exit 1; }

ticks() {  # "tid name utime+stime" for every thread
  for t in /proc/"$pid"/task/*; do
    stat=$(cat "$t/stat" 2>/dev/null) || continue
    name=$(cat "$t/comm")
    rest=${stat##*) }
    set -- $rest
    echo "${t##*/} ${name// /_} $(( ${12} + ${13} ))"
  done
}
hz=$(getconf CLK_TCK)
before=$(ticks)
t0=$(date +%s.%N)
sleep "$seconds"
after=$(ticks)
t1=$(date +%s.%N)
echo "speed $speed, ${seconds} s, MORZ_AUDIO=${MORZ_AUDIO:-auto} MORZ_SOUNDBOARD=${MORZ_SOUNDBOARD:-sb16}, load $(cut -d' ' -f1-3 /proc/loadavg)"
join <(echo "$before" | sort) <(echo "$after" | sort) | awk -v hz="$hz" -v wall="$(echo "$t1 - $t0" | bc)" '
  { pct = ($5 - $3) / hz / wall * 100; total += pct; printf "  %-16s %6.2f %%\n", $2, pct }
  END { printf "  %-16s %6.2f %%\n", "total", total }'
