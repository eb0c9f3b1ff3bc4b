# Sourced by the measuring scripts: starts the trainer in an 80 x 25 tmux pane on a private tmux
# server and brings it to sending as a user would.
#   start_trainer BINARY         the program, with the sound the environment names
#   start_sending SPEED          200 or 1000: a timed Letter test from the menu (the speed set by
#                                Right on menu item 6); 2000: High Speed Morse practice (item 14)
#                                raised from 1000 by Up; hsmN: High Speed Morse at N (50 to 2000,
#                                a multiple of 10) from 1000 by Up or Down
#   shows TEXT SECONDS           waits for the pane to show TEXT
#   trainer_pid                  the trainer process (the guardian's child)
#   start_typing N, stop_typing  a letter typed into the trainer N times a second meanwhile
dir=$(mktemp -d)
sock=morz-drive-$$
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT

start_trainer() {
  local envs=() v
  for v in MORZ_AUDIO MORZ_SOUNDBOARD PULSE_SERVER PULSE_RUNTIME_PATH XDG_RUNTIME_DIR SDL_AUDIODRIVER PULSE_LATENCY_MSEC; do
    if [ -n "${!v:-}" ]; then envs+=("$v=${!v}"); fi
  done
  tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
    "cd $dir && exec env TERM=xterm-256color ${envs[*]:-} $1"
}

shows() {
  local _
  for _ in $(seq $(( $2 * 10 ))); do
    if tmux -L "$sock" capture-pane -p | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "the screen never showed \"$1\":" >&2
  tmux -L "$sock" capture-pane -p >&2
  exit 1
}

key() { tmux -L "$sock" send-keys "$@"; sleep 0.05; }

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
  local pane p n most=0 pid=""
  pane=$(tmux -L "$sock" display-message -p '#{pane_pid}')
  for p in $pane $(pgrep -P "$pane" || true); do
    n=$(ls /proc/"$p"/task 2>/dev/null | wc -l)
    if [ "$n" -gt "$most" ]; then most=$n; pid=$p; fi
  done
  echo "$pid"
}

typer_pid=
start_typing() {
  local pause
  pause=$(awk -v n="$1" 'BEGIN { printf "%.3f", 1 / n }')
  (while :; do tmux -L "$sock" send-keys E; sleep "$pause"; done) &
  typer_pid=$!
}

stop_typing() {
  [ -n "$typer_pid" ] || return 0
  kill "$typer_pid" 2>/dev/null || true
  wait "$typer_pid" 2>/dev/null || true
  typer_pid=
}
