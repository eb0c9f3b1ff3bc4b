# Sourced by the measuring scripts: starts the trainer in an 80 x 25 tmux pane on a private tmux
# server (or, with SCREEN=window, in its window on an X server of its own) and brings it to
# sending as a user would.
#   start_trainer BINARY         the program, with the sound the environment names
#   start_sending SPEED          200 or 1000: a timed Letter test from the menu (the speed set by
#                                Right on menu item 6); 2000: High Speed Morse practice (item 14)
#                                raised from 1000 by Up; hsmN: High Speed Morse at N (50 to 2000,
#                                a multiple of 10) from 1000 by Up or Down
#   shows TEXT SECONDS           waits for the screen to show TEXT
#   trainer_pid                  the trainer process (the guardian's child)
#   start_typing N, stop_typing  a letter typed into the trainer N times a second meanwhile
#   stop_trainer                 ends it (and its X server)
# SCREEN=window: Xvfb at 1280 x 800 (the window drawn at scale 2), keys through xdotool, the
# screen read back by build/window_text (built with MORZ_TESTS=ON; Xvfb, xdotool and xwd come
# with scripts/deps.sh test, as tmux does).
dir=$(mktemp -d)
sock=morz-drive-$$
screen=${SCREEN:-terminal}
window_text=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/window_text
xvfb_pid=
window_pid=
display=
trap 'stop_trainer; rm -rf "$dir"' EXIT

start_trainer() {
  local envs=() v n
  for v in MORZ_AUDIO MORZ_SOUNDBOARD PULSE_SERVER PULSE_RUNTIME_PATH XDG_RUNTIME_DIR SDL_AUDIODRIVER PULSE_LATENCY_MSEC; do
    if [ -n "${!v:-}" ]; then envs+=("$v=${!v}"); fi
  done
  if [ "$screen" != window ]; then
    tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
      "cd $dir && exec env TERM=xterm-256color ${envs[*]:-} $1"
    return
  fi
  [ -x "$window_text" ] || { echo "$window_text is not built" >&2; exit 2; }
  n=90
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  display=:$n
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  (cd "$dir" && exec env MORZ_SCREEN=window DISPLAY="$display" ${envs[@]+"${envs[@]}"} "$1") > "$dir/window.log" 2>&1 &
  window_pid=$!
  local id
  id=$(DISPLAY=$display "$window_text" --id || true)
  [ -n "$id" ] || { echo "the trainer's window never opened:" >&2; cat "$dir/window.log" >&2; exit 1; }
  DISPLAY=$display xdotool windowfocus --sync "$id"
}

stop_trainer() {
  if [ -n "$window_pid" ]; then
    kill "$window_pid" 2>/dev/null || true
    wait "$window_pid" 2>/dev/null || true
    window_pid=
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
  tmux -L "$sock" kill-server 2>/dev/null || true
}

screen_text() {
  if [ "$screen" = window ]; then DISPLAY=$display "$window_text" || true; else tmux -L "$sock" capture-pane -p; fi
}

shows() {
  local _
  for _ in $(seq $(( $2 * 10 ))); do
    if screen_text | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "the screen never showed \"$1\":" >&2
  screen_text >&2
  exit 1
}

# Keys by tmux's names (Enter, F1, Down, E); xdotool's Return for Enter.
send_keys() {
  if [ "$screen" = window ]; then
    DISPLAY=$display xdotool key "${@/#Enter/Return}"
  else
    tmux -L "$sock" send-keys "$@"
  fi
}
key() { send_keys "$@"; sleep 0.05; }

start_sending() {
  local _
  shows "F1:Menu" 30
  key F1
  shows "MOR trainer" 10
  case $1 in
  200|1000)
    for _ in $(seq 5); do key Down; done
    for _ in $(seq $(( ($1 - 200) / 10 ))); do key Right; done
    shows "$1" 5
    for _ in $(seq 5); do key Up; done
    key Enter
    shows "Esc: Abort Trainer" 10 ;;
  2000|hsm*)
    local n=${1#hsm}
    for _ in $(seq 13); do key Down; done
    key Enter
    shows "chars/word" 10
    if [ "$n" -ge 1000 ]; then
      for _ in $(seq $(( (n - 1000) / 10 ))); do key Up; done
    else
      for _ in $(seq $(( (1000 - n) / 10 ))); do key Down; done
    fi
    shows "$n" 10 ;;
  *) echo "speed 200, 1000, 2000 or hsmN" >&2; exit 2 ;;
  esac
}

trainer_pid() {
  local top p n most=0 pid=""
  if [ "$screen" = window ]; then top=$window_pid; else top=$(tmux -L "$sock" display-message -p '#{pane_pid}'); fi
  for p in $top $(pgrep -P "$top" || true); do
    n=$(ls /proc/"$p"/task 2>/dev/null | wc -l)
    if [ "$n" -gt "$most" ]; then most=$n; pid=$p; fi
  done
  echo "$pid"
}

typer_pid=
start_typing() {
  local pause
  pause=$(awk -v n="$1" 'BEGIN { printf "%.3f", 1 / n }')
  (while :; do send_keys E; sleep "$pause"; done) &
  typer_pid=$!
}

stop_typing() {
  [ -n "$typer_pid" ] || return 0
  kill "$typer_pid" 2>/dev/null || true
  wait "$typer_pid" 2>/dev/null || true
  typer_pid=
}
