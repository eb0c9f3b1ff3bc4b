# Sourced by the measuring scripts: a sound server of their own on a private socket, with a
# 48 kHz stereo null sink "rec" (no sound card needed; its monitor "rec.monitor" can be recorded).
#   start_sound_server pulse|pipewire DIR   starts it, its files in DIR; exports what the clients
#                                           need (PULSE_SERVER, XDG_RUNTIME_DIR, ...) and sets
#                                           SERVER_PIDS to the server's processes
#   keep_sink_running                       (PulseAudio) keeps the null sink running as a
#                                           sound card's runs, until the server stops (below)
#   stop_sound_server                       ends them
# pulse: a plain pulseaudio process (packages pulseaudio, pulseaudio-utils), logging to
# DIR/pulseaudio.log (SERVER_LOG=debug: everything, each stream's underruns too). pipewire: pipewire,
# wireplumber and pipewire-pulse with a session bus of their own (packages pipewire,
# pipewire-pulse, pipewire-bin, wireplumber, dbus), the null sink from a pipewire.conf.d file.
SERVER_PIDS=
_bus_pid=
start_sound_server() {
  local kind=$1 dir=$2 tool
  mkdir -p "$dir/run" "$dir/home"
  chmod 700 "$dir/run"
  export XDG_RUNTIME_DIR=$dir/run HOME=$dir/home
  unset PULSE_LATENCY_MSEC PIPEWIRE_LATENCY
  case $kind in
  pulse)
    for tool in pulseaudio pactl; do
      command -v $tool >/dev/null || { echo "$tool is missing (apt-get install pulseaudio pulseaudio-utils)" >&2; return 2; }
    done
    export PULSE_RUNTIME_PATH=$dir/run PULSE_SERVER=unix:$dir/run/native
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
      -L "module-null-sink sink_name=rec rate=48000 channels=2" \
      -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/run/native" \
      --log-level="${SERVER_LOG:-notice}" --log-time=1 --log-target=file:"$dir/pulseaudio.log" &
    SERVER_PIDS=$! ;;
  pipewire)
    for tool in pipewire wireplumber pipewire-pulse pactl dbus-daemon; do
      command -v $tool >/dev/null || { echo "$tool is missing (apt-get install pipewire pipewire-pulse pipewire-bin wireplumber dbus pulseaudio-utils)" >&2; return 2; }
    done
    mkdir -p "$dir/conf/pipewire/pipewire.conf.d"
    cat > "$dir/conf/pipewire/pipewire.conf.d/null-sink.conf" <<'CONF'
context.objects = [
    { factory = adapter
        args = {
            factory.name     = support.null-audio-sink
            node.name        = "rec"
            node.description = "Null sink"
            media.class      = "Audio/Sink"
            audio.position   = "FL,FR"
            audio.rate       = 48000
            node.driver      = true
            priority.driver  = 1000
            priority.session = 1000
        }
    }
]
CONF
    export XDG_CONFIG_HOME=$dir/conf PULSE_SERVER=unix:$dir/run/pulse/native
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/run/bus
    dbus-daemon --session --fork --print-pid=1 --address="$DBUS_SESSION_BUS_ADDRESS" > "$dir/bus.pid"
    _bus_pid=$(cat "$dir/bus.pid")
    pipewire > "$dir/pipewire.log" 2>&1 &
    SERVER_PIDS=$!
    sleep 0.5
    wireplumber > "$dir/wireplumber.log" 2>&1 &
    SERVER_PIDS="$SERVER_PIDS $!"
    pipewire-pulse > "$dir/pipewire-pulse.log" 2>&1 &
    SERVER_PIDS="$SERVER_PIDS $!" ;;
  *) echo "start_sound_server: pulse or pipewire" >&2; return 2 ;;
  esac
  local _
  for _ in $(seq 50); do pactl list short sinks 2>/dev/null | grep -q '^[0-9]*\s*rec\s' && break; sleep 0.1; done
  pactl list short sinks 2>/dev/null | grep -q 'rec' || { echo "the $kind server did not start (logs in $dir)" >&2; return 1; }
  # Under PipeWire the default sink is kept in the session manager's metadata: until wireplumber
  # has made it, pipewire-pulse answers "Not supported". A slow machine may take seconds.
  for _ in $(seq 100); do pactl set-default-sink rec 2>/dev/null && return 0; sleep 0.1; done
  pactl set-default-sink rec && return 0
  echo "the $kind server did not take rec as its default sink (logs in $dir)" >&2
  [ -f "$dir/wireplumber.log" ] && tail -20 "$dir/wireplumber.log" >&2
  return 1
}

# With no stream PulseAudio's null sink renders ahead in blocks of 2 s, and it does not rewind
# them when a stream asks for less (a sound card's sink does): a new stream waits out the block,
# up to 2 s. A stream of silence at a short latency keeps it running in short blocks, once it has
# waited out its own: until the sink's latency has come down.
_warm_pid=
keep_sink_running() {
  local _ latency
  pacat --raw --latency-msec=10 --rate=48000 --channels=2 --format=s16le /dev/zero &
  _warm_pid=$!
  for _ in $(seq 50); do
    latency=$(pactl list sinks | awk '$1 == "Latency:" { print $2; exit }')
    [ -n "$latency" ] && [ "$latency" -lt 15000 ] && return 0
    sleep 0.1
  done
  echo "keep_sink_running: the null sink's latency stayed at $latency us" >&2
  return 1
}

stop_sound_server() {
  local p
  for p in $_warm_pid $SERVER_PIDS $_bus_pid; do kill "$p" 2>/dev/null || true; done
  _warm_pid=
  for p in $SERVER_PIDS; do wait "$p" 2>/dev/null || true; done
  SERVER_PIDS=
  _bus_pid=
}
