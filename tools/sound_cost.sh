#!/usr/bin/env bash
# The cost of sending through a sound server, the trainer beside qrq in the same runs: a private
# server (tools/sound_server.sh, a 48 kHz null sink), then per run the server alone, the trainer
# driven to sending at SPEED (tools/drive_trainer.sh: a timed Letter test, or High Speed Morse at
# 2000; hsmN: High Speed Morse at N), and qrq sending at the same speed (fixed speed, unlimited
# attempt, every call answered at once with Enter). For each: its CPU (run time of all its threads from
# /proc/PID/task/*/schedstat) and its wake-ups (voluntary context switches of all its threads),
# a second, over SECONDS from 8 s into the sending; the server's the same, less its own idle.
# Ends with the min/median/max over RUNS and the ratio of the totals (program + server's extra).
# Usage: tools/sound_cost.sh pulse|pipewire SPEED|idle [SECONDS [RUNS [BINARY]]]
#   idle: the trainer at its main screen, nothing sounding, no key (qrq waiting for a key at
#   its start screen beside it).
#   LOAD=spin|memory: build/busy_load on every core all the while. MORZ_SOUNDBOARD as set (the
#   FM board by default, none: the speaker). The trainer's own MORZ_* settings pass through.
#   CLIENT="COMMAND": measure that command in the trainer's place (a bare client such as
#   "pw-cat --playback --latency=512 tone.wav", for the least any client at that block costs).
#   THREADS=1: the trainer's CPU and wake-ups thread by thread too, each run.
#   SCREEN=window: the trainer in its window on an X server of its own (tools/drive_trainer.sh);
#   the X server's CPU and wake-ups are shown each run, not counted in the totals.
#   TYPED=N: a letter typed into the trainer N times a second from the start of its sending to
#   the end of its measurement (its copy of a timed test); qrq gets none.
#   KEEP_SINK=1 (PulseAudio): keep_sink_running all the while, as a sound card's sink runs, so
#   that a stream opened again is not held by the null sink; its stream of silence then counts
#   in the server's own idle, which it makes noisier.
set -euo pipefail
kind=${1:?pulse or pipewire}
speed=${2:?speed: 200, 1000, 2000 or hsmN}
seconds=${3:-30}
runs=${4:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
binary=${5:-$here/build/morz}
command -v qrq >/dev/null || { echo "qrq is missing (apt-get install qrq)" >&2; exit 2; }
. "$here/tools/drive_trainer.sh"
. "$here/tools/sound_server.sh"
work=$(mktemp -d /tmp/morz-cost.XXXXXX)
load_pid=
qsock=morz-qrq-$$
finish() {
  stop_typing
  stop_trainer
  tmux -L "$qsock" kill-server 2>/dev/null || true
  [ -n "$load_pid" ] && kill "$load_pid" 2>/dev/null || true
  stop_sound_server
  rm -rf "$dir" "$work"
}
trap finish EXIT
start_sound_server "$kind" "$work/server"
[ -n "${KEEP_SINK:-}" ] && [ "$kind" = pulse ] && keep_sink_running
server_pids=$SERVER_PIDS
if [ -n "${LOAD:-}" ]; then
  "$here/build/busy_load" "$LOAD" &
  load_pid=$!
fi

# "run-time-ns wake-ups" of the processes given, all their threads together.
snap() {
  local p t run sw total=0 wakes=0
  for p in "$@"; do
    for t in /proc/"$p"/task/*; do
      read -r run _ < "$t/schedstat" 2>/dev/null || continue
      sw=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status" 2>/dev/null || echo 0)
      total=$((total + run)); wakes=$((wakes + ${sw:-0}))
    done
  done
  echo "$total $wakes"
}
# measure PIDS...: "cpu-percent wake-ups-a-second" of them over the measuring time, and of the
# server beside them: prints "prog_cpu prog_wakes server_cpu server_wakes".
measure() {
  local b s0 t0 t1 a s1
  b=$(snap "$@"); s0=$(snap $server_pids); t0=$(date +%s.%N)
  sleep "$seconds"
  a=$(snap "$@"); s1=$(snap $server_pids); t1=$(date +%s.%N)
  echo "$b $a $s0 $s1 $t0 $t1" | awk '{ w = $10 - $9;
    printf "%.3f %.1f %.3f %.1f\n", ($3 - $1) / 1e9 / w * 100, ($4 - $2) / w, ($7 - $5) / 1e9 / w * 100, ($8 - $6) / w }'
}
# "tid name run-time-ns wake-ups" of each thread of a process.
thread_snap() {
  local t run sw name
  for t in /proc/"$1"/task/*; do
    read -r run _ < "$t/schedstat" 2>/dev/null || continue
    sw=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status" 2>/dev/null || echo 0)
    name=$(tr ' ' _ < "$t/comm" 2>/dev/null || echo '?')
    echo "${t##*/} $name $run ${sw:-0}"
  done
}
server_alone() {
  local s0 s1 t0 t1
  s0=$(snap $server_pids); t0=$(date +%s.%N); sleep 10; s1=$(snap $server_pids); t1=$(date +%s.%N)
  echo "$s0 $s1 $t0 $t1" | awk '{ w = $6 - $5; printf "%.3f %.1f\n", ($3 - $1) / 1e9 / w * 100, ($4 - $2) / w }'
}

qrq_pid() { pgrep -x qrq -P "$(tmux -L "$qsock" display-message -p '#{pane_pid}')" || tmux -L "$qsock" display-message -p '#{pane_pid}'; }
start_qrq() {
  local home=$work/qrq
  mkdir -p "$home/.qrq"
  cp /usr/share/qrq/qrqrc /usr/share/qrq/toplist "$home/.qrq/"
  local s=${speed#hsm}
  [ "$s" = idle ] && s=200
  sed -i "s/^initialspeed=.*/initialspeed=$s/; s/^fixspeed=.*/fixspeed=1/; s/^unlimitedattempt=.*/unlimitedattempt=1/" "$home/.qrq/qrqrc"
  tmux -L "$qsock" -f /dev/null new-session -d -x 80 -y 25 \
    "cd $home && exec env HOME=$home TERM=xterm-256color PULSE_SERVER=$PULSE_SERVER XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR qrq"
  sleep 1.5
  tmux -L "$qsock" send-keys Enter  # past the start-up lines
  [ "$speed" = idle ] && return  # waits at its first screen
  sleep 0.5
  tmux -L "$qsock" send-keys Enter  # the callsign: the attempt starts
}
answer_qrq() {  # Enter after each call, so that the next follows at once
  while tmux -L "$qsock" has-session 2>/dev/null; do tmux -L "$qsock" send-keys Enter 2>/dev/null || true; sleep 0.2; done
}

echo "$kind, speed $speed, $seconds s a measurement, $runs runs, load ${LOAD:-none}, MORZ_SOUNDBOARD=${MORZ_SOUNDBOARD:-sb16}${CLIENT:+, instead of the trainer: $CLIENT}${KEEP_SINK:+, the sink kept running}${TYPED:+, $TYPED keys a second typed into the trainer}${SCREEN:+, screen: $SCREEN}"
results=$work/results
: > "$results"
for run in $(seq "$runs"); do
  read -r idle_cpu idle_wakes < <(server_alone)
  up1=$(cut -d' ' -f1 /proc/loadavg)
  if [ -n "${CLIENT:-}" ]; then
    $CLIENT < /dev/null > "$work/client.log" 2>&1 &
    pid=$!
    sleep 8
    read -r mc mw sc sw < <(measure "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  else
    start_trainer "$binary"
    if [ "$speed" = idle ]; then shows "F1:Menu" 30; else start_sending "$speed"; fi
    if [ -n "${TYPED:-}" ]; then start_typing "$TYPED"; fi
    sleep 8
    pid=$(trainer_pid)
    [ -n "${THREADS:-}" ] && { thread_snap "$pid" > "$work/threads0"; tt0=$(date +%s.%N); }
    [ -n "$xvfb_pid" ] && { x0=$(snap "$xvfb_pid"); xt0=$(date +%s.%N); }
    read -r mc mw sc sw < <(measure "$pid")
    if [ -n "$xvfb_pid" ]; then
      echo "$x0 $(snap "$xvfb_pid") $xt0 $(date +%s.%N)" |
        awk '{ w = $6 - $5; printf "    the X server: %.3f %% %.0f/s\n", ($3 - $1) / 1e9 / w * 100, ($4 - $2) / w }'
    fi
    if [ -n "${THREADS:-}" ]; then
      thread_snap "$pid" > "$work/threads1"
      w=$(echo "$tt0 $(date +%s.%N)" | awk '{ print $2 - $1 }')
      awk -v w="$w" 'NR == FNR { run[$1] = $3; sw[$1] = $4; next }
        ($1 in run) { printf "    thread %s %s: %.3f %% %.0f/s\n", $1, $2, ($3 - run[$1]) / 1e9 / w * 100, ($4 - sw[$1]) / w }' \
        "$work/threads0" "$work/threads1"
    fi
    stop_typing
    stop_trainer
  fi
  sleep 2
  start_qrq
  answer_pid=
  if [ "$speed" != idle ]; then answer_qrq & answer_pid=$!; fi
  sleep 8
  read -r qc qw qsc qsw < <(measure "$(qrq_pid)")
  tmux -L "$qsock" kill-server 2>/dev/null || true
  [ -n "$answer_pid" ] && wait "$answer_pid" 2>/dev/null || true
  up2=$(cut -d' ' -f1 /proc/loadavg)
  echo "$run $idle_cpu $idle_wakes $mc $mw $sc $sw $qc $qw $qsc $qsw $up1 $up2" >> "$results"
  awk -v r="$run" '{ if ($1 != r) next
    ms = $6 - $2; qs = $10 - $2
    printf "run %d (load average %s, %s): server alone %.2f %% %.0f/s\n", $1, $12, $13, $2, $3
    printf "  morz %.2f %% %.0f/s, server +%.2f %% %.0f/s: total %.2f %%\n", $4, $5, ms, $7, $4 + ms
    printf "  qrq  %.2f %% %.0f/s, server +%.2f %% %.0f/s: total %.2f %%   ratio %.2f\n", $8, $9, qs, $11, $8 + qs, ($4 + ms) / ($8 + qs) }' "$results"
  sleep 2
done
# min/median/max of each column over the runs
summary() {  # column label
  cut -d' ' -f"$1" "$results" | sort -g | awk -v l="$2" '{ v[NR] = $1 } END {
    printf "  %-28s %.2f / %.2f / %.2f\n", l, v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }'
}
awk '{ ms = $6 - $2; qs = $10 - $2; print $0, ms, qs, $4 + ms, $8 + qs, ($4 + ms) / ($8 + qs) }' "$results" > "$results.x"
mv "$results.x" "$results"
echo "min / median / max over $runs runs:"
summary 4 "morz CPU %"; summary 5 "morz wake-ups/s"; summary 14 "server extra CPU % (morz)"; summary 7 "server wake-ups/s (morz)"
summary 16 "morz + server %"
summary 8 "qrq CPU %"; summary 9 "qrq wake-ups/s"; summary 15 "server extra CPU % (qrq)"; summary 11 "server wake-ups/s (qrq)"
summary 17 "qrq + server %"
summary 18 "ratio morz / qrq"
summary 2 "server alone %"
