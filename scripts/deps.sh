#!/usr/bin/env bash
# Installs the Debian packages a build needs when they are missing: with apt-get when run as
# root, otherwise prints the apt-get line to run and fails.
# Usage: scripts/deps.sh run|test|measure (measure: the sound servers and the peer the tools in
# tools/ measure against)
set -euo pipefail
build=(g++ cmake make pkg-config libncurses-dev libsdl2-dev libpipewire-0.3-dev libpulse-dev libadplug-dev libacl1-dev libattr1-dev libliquid-dev console-setup-linux unifont)
testing=(libgtest-dev tmux sox multimon-ng clang libclang-rt-14-dev xvfb xdotool x11-apps dpkg-dev man-db gnuplot-nox chromium libpng-dev
         lintian desktop-file-utils pipewire pipewire-pulse pipewire-bin wireplumber dbus pulseaudio pulseaudio-utils)
measuring=(pulseaudio pulseaudio-utils pipewire pipewire-pulse pipewire-bin wireplumber dbus qrq)
wanted=("${build[@]}")
[ "${1:-run}" = test ] && wanted+=("${testing[@]}")
[ "${1:-run}" = measure ] && wanted+=("${measuring[@]}")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
