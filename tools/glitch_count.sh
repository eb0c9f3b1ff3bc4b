#!/usr/bin/env bash
# Counts the gaps in the trainer's sound through a sound server of its own (tools/sound_server.sh,
# a 48 kHz null sink): the trainer in tmux sending High Speed Morse at SPEED (chars/word 1, the
# speed set from 1000 in steps of 10) for MINUTES. Through PipeWire (the default) pw-top runs
# beside it, whose ERR column counts each node's xruns: every cycle in which the trainer's stream
# had no block ready is one gap in the sound; prints the stream's and the sink's counts at the
# start and the end. Needs pipewire-bin (pw-top). Through PulseAudio (SERVER=pulse) the server
# logs every underrun of a stream, the moment it had nothing to play: prints the trainer's, and
# for each what else went wrong within 100 ms of it (tools/gap_causes.awk): the underruns of the
# server's reference stream (keep_sink_running's 10 ms of silence) and the late wake-ups of
# build/stall_watch (a process of its own, waking every 2 ms), either of which says the server or
# the whole host was late, not the trainer alone; and apart, the time the hypervisor stole, which
# the watcher also saw. To weigh those, how many moments a second apart had the same beside
# them. Both servers: prints the watcher's summary.
# Usage: tools/glitch_count.sh SPEED [MINUTES [BINARY]]   (LOAD=spin|memory: build/busy_load)
#   CLIENT="COMMAND" (PulseAudio): that command in the trainer's place, its stream named "bare"
#   (build/bare_pulse_stream: the trainer's stream and nothing else), ended with SIGTERM.
#   SPEED test200 or test1000: a timed Letter test at that speed instead, which sends for one
#   minute (MINUTES 1); its screen shows each character sent.
#   TYPED=N: a letter typed into the trainer N times a second while the gaps are counted.
#   SCREEN=window: the trainer in its window on an X server of its own (tools/drive_trainer.sh).
set -euo pipefail
speed=${1:?speed, 50 to 2000 (with CLIENT, any)}
minutes=${2:-10}
here=$(cd "$(dirname "$0")/.." && pwd)
binary=${3:-$here/build/morz}
. "$here/tools/drive_trainer.sh"
. "$here/tools/sound_server.sh"
work=$(mktemp -d /tmp/morz-glitch.XXXXXX)
top=morz-top-$$
load_pid=
watch_pid=
finish() {
  stop_typing
  [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null || true
  [ -n "${client_pid:-}" ] && kill "$client_pid" 2>/dev/null || true
  stop_trainer
  tmux -L "$top" kill-server 2>/dev/null || true
  [ -n "$load_pid" ] && kill "$load_pid" 2>/dev/null || true
  stop_sound_server
  rm -rf "$dir" "$work"
}
trap finish EXIT
server=${SERVER:-pipewire}
SERVER_LOG=debug start_sound_server "$server" "$work/server"
log=$work/server/pulseaudio.log
if [ "$server" = pulse ]; then
  keep_sink_running
  # The log's times count from the server's start: one client's end, logged, ties them to ours.
  pactl stat >/dev/null
  mark=$(date +%s.%N)
  log_mark=$(grep -a 'Freed [0-9]* "pactl"' "$log" | tail -1 | tr -d '(' | cut -d'|' -f1)
  [ -n "$log_mark" ] || { echo "the server's log does not show the marking client's end" >&2; exit 1; }
fi
"$here/build/stall_watch" >"$work/stalls" &
watch_pid=$!
if [ -n "${LOAD:-}" ]; then
  "$here/build/busy_load" "$LOAD" &
  load_pid=$!
fi
client_pid=
if [ -n "${CLIENT:-}" ]; then
  [ "$server" = pulse ] || { echo "CLIENT needs SERVER=pulse" >&2; exit 2; }
  $CLIENT < /dev/null > "$work/client.log" 2>&1 &
  client_pid=$!
else
  start_trainer "$binary"
  case $speed in
  test*) speed=${speed#test}; start_sending "$speed" ;;
  *) start_sending "hsm$speed" ;;
  esac
  if [ -n "${TYPED:-}" ]; then start_typing "$TYPED"; fi
fi
if [ "$server" = pipewire ]; then
  tmux -L "$top" -f /dev/null new-session -d -x 160 -y 20 \
    "exec env XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR pw-top"
fi
errors() {  # "stream sink": the trainer's stream's gaps, and the null sink's (PipeWire only)
  if [ "$server" = pulse ]; then
    # (The trainer's own stream is "morz"; SDL's an "Audio Stream"; a bare client's "bare". A
    # stream's start, the "end of underrun" logged, is none.)
    echo "$(grep -a -c -E "Implicit underrun of '(morz|Audio Stream|bare)'" "$log") 0"
    return
  fi
  # (PipeWire's own stream is the node "morz"; SDL's is an "Audio Stream".)
  tmux -L "$top" capture-pane -p | awk '$NF == "morz" || ($NF == "Stream" && $(NF-1) == "Audio") { s = $9 } $NF == "rec" { r = $9 } END { print s + 0, r + 0 }'
}
sleep 5
read -r s0 r0 < <(errors)
from=$(date +%s.%N)
echo "${CLIENT:-speed $speed}, $minutes min, load ${LOAD:-none} (load average $(cut -d' ' -f1 /proc/loadavg)): xruns at the start: stream $s0, sink $r0"
sleep $(( minutes * 60 ))
read -r s1 r1 < <(errors)
to=$(date +%s.%N)
kill "$watch_pid" 2>/dev/null || true
wait "$watch_pid" 2>/dev/null || true
watch_pid=
if [ -n "$client_pid" ]; then
  kill "$client_pid" 2>/dev/null || true
  wait "$client_pid" 2>/dev/null || true
  client_pid=
  cat "$work/client.log"
else
  screen_text | grep -q "$speed" || echo "the trainer's screen no longer shows the speed" >&2
fi
echo "after $minutes min (load average $(cut -d' ' -f1 /proc/loadavg)): stream $s1, sink $r1: $((s1 - s0)) gaps in the stream's sound, $((r1 - r0)) in the sink's"
tail -1 "$work/stalls"
[ "$server" = pulse ] || exit 0
# Each of the trainer's gaps in the counted minutes, on our clock, and what came within 100 ms.
grep -a -E "Implicit underrun of '(morz|Audio Stream|bare|/dev/zero)'" "$log" | tr -d '(' |
  awk -F'|' -v shift="$mark" -v log_mark="$log_mark" 'BEGIN { shift -= log_mark } { split($2, w, "\047"); printf "%.6f %s\n", $1 + shift, (w[2] == "/dev/zero" ? "reference" : "gap") }' |
  cat - "$work/stalls" | sort -n |
  awk -v from="$from" -v to="$to" -f "$here/tools/gap_causes.awk"
