#!/usr/bin/env bash
# Measures the keying through SDL and a sound server: starts a server of its own
# (tools/sound_server.sh: PulseAudio, or PipeWire with SERVER=pipewire; a 48 kHz null sink),
# sends a minute at 1000 characters per minute into it with build/morse_timing_bench --sdl while
# parec records the sink's monitor, then sets every recorded edge against its port write's stamp
# with build/wav_keying --stamps. A measurement, not a test.
# Usage: tools/pulse_keying.sh [BUILD_DIR [SETTLE_SECONDS [OUT_DIR]]]
#   SETTLE_SECONDS: the figures from then on, counted from the first edge (default 0: every
#   edge). BUSY=1: a spinning process on every core all the while; MEMORY=1: a memory-streaming
#   one. SERVER=pipewire: PipeWire (SDL_AUDIODRIVER picks SDL's driver). MORZ_BENCH_LEAD_MS and
#   MORZ_BENCH_PAUSES pass to the bench (the silence before the first group; pauses in which the
#   device rests). CAPTURE=0: no capture of the monitor by the bench (which measures the latency
#   from each write to the speaker, through SDL, and lowers PipeWire's period to its block).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
settle=${2:-0}  # from the first edge
out=${3:-$(mktemp -d /tmp/morz-pulse.XXXXXX)}
mkdir -p "$out"
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tools/sound_server.sh"
command -v parec >/dev/null || { echo "pulse_keying: parec is missing (apt-get install pulseaudio-utils)" >&2; exit 2; }
rec_pid=
cleanup() {
  [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null || true
  stop_sound_server
}
trap cleanup EXIT
start_sound_server "${SERVER:-pulse}" "$out/server"
[ "${SERVER:-pulse}" = pulse ] && keep_sink_running

# A short latency loses chunks of the recording itself; 100 ms records every sample.
parec --latency-msec=100 --device=rec.monitor --rate=48000 --channels=2 --format=s16le \
  --file-format=wav "$out/recording.wav" &
rec_pid=$!
sleep 1
load=
[ -n "${BUSY:-}" ] && load=--busy
[ -n "${MEMORY:-}" ] && load=--memory
capture=MORZ_BENCH_CAPTURE=1
[ "${CAPTURE:-1}" = 0 ] && capture=
env $capture "$build/morse_timing_bench" $load --sdl "$out/stamps.txt" | tee "$out/bench.txt"
sleep 1
kill -INT "$rec_pid"
wait "$rec_pid" 2>/dev/null || true
rec_pid=
"$build/wav_keying" "$out/recording.wav" --stamps "$out/stamps.txt" "$settle" | tee "$out/keying.txt"
echo "files in $out"
