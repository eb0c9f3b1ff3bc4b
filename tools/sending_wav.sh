#!/usr/bin/env bash
# The trainer's keying as written live into a WAV file: the program driven in tmux
# (tools/drive_trainer.sh) through a whole timed test at 200 or 1000 characters per minute, or
# 30 s of High Speed Morse practice at 2000, its sound into WAV (MORZ_AUDIO=wav:WAV); then
# wav_keying checks every edge against the tick arithmetic and decodes the text.
# Usage: tools/sending_wav.sh 200|1000|2000 WAV [BINARY]   (MORZ_SOUNDBOARD=none: the speaker)
set -euo pipefail
speed=${1:?speed: 200, 1000 or 2000}
wav=$(realpath -m "${2:?the WAV file to write}")
here=$(cd "$(dirname "$0")/.." && pwd)
binary=${3:-$here/build/morz}
. "$here/tools/drive_trainer.sh"

t0=$(date +%s.%N)
MORZ_AUDIO=wav:$wav start_trainer "$binary"
start_sending "$speed"
raised=$(echo "$(date +%s.%N) - $t0 + 2" | bc)  # the file's time when the speed is set, and a word
if [ "$speed" = 2000 ]; then
  sleep 30
  key Escape
else
  shows "Tab:Cont Esc:Pause" 150  # the minute sent, the finishing minute begun
fi
sleep 1
stop_trainer
sleep 1
from=""
if [ "$speed" = 2000 ]; then from=$raised; fi  # not the words sent while the speed was raised
"$here/build/wav_keying" "$wav" "$speed" $from
