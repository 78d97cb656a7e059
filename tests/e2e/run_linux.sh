#!/usr/bin/env bash
# End-to-end tests of the real Linux program: each test in linux/*_test.sh starts its own Xvfb
# (and tray host), runs a private copy of the program, drives it with xdotool and checks files
# and screen pixels. Usage: run_linux.sh [PROGRAM]; without one it builds build/velmora (the
# linux preset).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/deps.sh"
velmora_install libsm-dev libice-dev xvfb trayer xdotool imagemagick x11-utils openbox tint2 dbus lxqt-panel \
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils sway waybar grim wtype python3 python3-pyatspi at-spi2-core chromium \
  systemd
# The panels of five desktops Debian ships, without what they only recommend: XFCE, MATE,
# Cinnamon and GNOME (about 180 MB to fetch, 540 MB installed), KDE Plasma (about 220 MB to
# fetch, 630 MB installed).
velmora_install --lean xfce4-panel xfwm4 mate-panel marco mate-settings-daemon-common cinnamon xapp-sn-watcher \
  gnome-shell gnome-shell-extension-appindicator gjs plasma-workspace plasma-desktop kwin-x11
if [ $# -eq 0 ]; then
  (cd "$root" && cmake --preset linux >/dev/null && cmake --build --preset linux --target velmora) ||
    exit 1
fi
program=$(realpath "${1:-$root/build/velmora}")
[ -x "$program" ] || { echo "no program at $program (build it first)"; exit 1; }

# What a failed test saw stays here for a look afterwards.
failures=$(dirname "$program")/e2e-linux-failed
rm -rf "$failures"
passed=0
failed=0
# Plus sway with waybar, a Wayland session rather than an X display (as root it runs as a user
# of its own: sway refuses root).
for test in "$root"/tests/e2e/linux/*_test.sh "$root"/tests/e2e/linux/sway_waybar.sh; do
  name=$(basename "$test" .sh)
  if output=$(E2E_FAILED_DIR="$failures/$name" bash "$test" "$program" 2>&1); then
    echo "PASS $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    # shellcheck disable=SC2001  # indents every line
    echo "$output" | sed 's/^/    /'
    echo "    (its screenshots and the program's output: $failures/$name)"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
