#!/usr/bin/env bash
# Builds the program into build/ and starts it on this desktop. Without a display ($DISPLAY
# empty) it runs the program on a virtual screen with a tray, takes screenshots of the tray icon
# and the meter window, prints where they are, and stops everything it started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh

headless=0
[ -z "${DISPLAY:-}" ] && headless=1
packages=(cmake ninja-build g++ pkg-config qt6-base-dev)
((headless)) && packages+=(xvfb trayer imagemagick x11-utils xdotool)
velmora_install "${packages[@]}"

cmake --preset linux >/dev/null
cmake --build --preset linux --target velmora -j"$(nproc)"

if ((!headless)); then
  exec build/velmora
fi

# No display: a virtual screen with a tray host, and a private copy of the program whose
# settings choose the graph, so that neither the user's settings nor build/ are touched.
. tests/e2e/linux/lib.sh
set +eu
out="$root/build/screenshots"
mkdir -p "$out"
e2e_begin "$root/build/velmora"
echo "No display: running the program on the virtual screen $DISPLAY with a tray."
e2e_start_tray
e2e_graph_settings >"$E2E_TMP/app/Settings.inf"
e2e_start_program
e2e_wait 20 e2e_tray_icon || e2e_fail "the tray icon did not appear (see $E2E_LOG)"
e2e_wait 20 e2e_window '^ $' || e2e_fail "the meter window did not appear (see $E2E_LOG)"
sleep 5 # a few readings

shot="$E2E_TMP/screen.png"
e2e_shot "$shot"
read -r x y w h < <(e2e_tray_icon)
convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -filter point -resize 400% "$out/tray-icon.png"
read -r x y w h < <(e2e_geometry "$(e2e_window '^ $')")
convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage "$out/meter-window.png"
cp "$shot" "$out/screen.png"

e2e_open_tray_menu 1
e2e_menu_keys Up Return # Exit
if e2e_wait_program_end; then
  echo "The program was ended again (\"Exit\" from its tray menu) and the virtual screen closed."
else
  echo "The program did not end through \"Exit\" ($(e2e_program_state)); it was stopped with the virtual screen."
fi
echo "Screenshots:"
echo "  $out/tray-icon.png     the tray icon (4x)"
echo "  $out/meter-window.png  the graph window"
echo "  $out/screen.png        the whole virtual screen"
echo "To run it on a desktop, start $root/build/velmora from a terminal of a graphical session"
echo "(or run this script there): its icon shows in the panel's notification area."
