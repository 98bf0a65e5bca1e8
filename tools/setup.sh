#!/usr/bin/env bash
# Installs the Debian packages the clock needs to build, run and be tested,
# when any of them is missing. Works as root, or through sudo otherwise.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev zlib1g-dev libpulse-dev libxcb1-dev libxcb-shm0-dev libxcb-shape0-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-dejavu-extra
  librsvg2-dev libcairo2-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils x11-xkb-utils openbox imagemagick xtrace oneko
  pulseaudio pulseaudio-utils python3 procps
  mutter kwin-wayland sway weston xwayland dbus-daemon dbus-bin dbus-x11 dunst libgl1-mesa-dri qt6-wayland
  faketime libfaketime
  desktop-file-utils appstream lintian dpkg-dev file man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
