#!/usr/bin/env bash
# Measures the keying through SDL and PulseAudio: starts a PulseAudio server of its own (a plain
# process on a private socket, a 48 kHz null sink), sends a minute at 1000 characters per minute
# into it with build/morse_timing_bench --sdl while parec records the sink's monitor, then sets
# every recorded edge against its port write's stamp with build/wav_keying --stamps.
# Needs pulseaudio and pulseaudio-utils (parec, pactl). A measurement, not a test.
# Usage: tools/pulse_keying.sh [BUILD_DIR [SETTLE_SECONDS [OUT_DIR]]]
#   SETTLE_SECONDS: the figures from then on, counted from the first edge (default 10.5: 13 s
#   after the device opened). BUSY=1: a spinning process on every core all the while.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
settle=${2:-10.5}  # from the first edge, sent 2.5 s after the device opens
out=${3:-$(mktemp -d /tmp/morz-pulse.XXXXXX)}
mkdir -p "$out"
for tool in pulseaudio parec pactl; do
  command -v $tool >/dev/null || { echo "pulse_keying: $tool is missing (apt-get install pulseaudio pulseaudio-utils)" >&2; exit 2; }
done

run=$out/run
mkdir -p "$run" "$out/home"
export PULSE_RUNTIME_PATH=$run XDG_RUNTIME_DIR=$run HOME=$out/home PULSE_SERVER=unix:$run/native
unset PULSE_LATENCY_MSEC
pa_pid=
rec_pid=
warm_pid=
cleanup() {
  [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null || true
  [ -n "$warm_pid" ] && kill "$warm_pid" 2>/dev/null || true
  [ -n "$pa_pid" ] && kill "$pa_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  -L "module-null-sink sink_name=rec rate=48000 channels=2" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$run/native" \
  --log-target=file:"$out/pulseaudio.log" &
pa_pid=$!
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null || { echo "pulse_keying: the private server did not start (see $out/pulseaudio.log)" >&2; exit 1; }
pactl set-default-sink rec
# An idle null sink sleeps up to 2 s before it takes up a new stream: a stream of silence at a
# short latency keeps it running, as a sound card runs.
pacat --raw --latency-msec=10 --rate=48000 --channels=2 --format=s16le /dev/zero &
warm_pid=$!

# A short latency loses chunks of the recording itself; 100 ms records every sample.
parec --latency-msec=100 --device=rec.monitor --rate=48000 --channels=2 --format=s16le \
  --file-format=wav "$out/recording.wav" &
rec_pid=$!
sleep 1
"$build/morse_timing_bench" ${BUSY:+--busy} --sdl "$out/stamps.txt" | tee "$out/bench.txt"
sleep 1
kill -INT "$rec_pid"
wait "$rec_pid" 2>/dev/null || true
rec_pid=
"$build/wav_keying" "$out/recording.wav" --stamps "$out/stamps.txt" "$settle" | tee "$out/keying.txt"
echo "files in $out"
