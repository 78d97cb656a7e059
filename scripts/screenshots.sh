#!/usr/bin/env bash
# Real screenshots of the Linux program for the README, into docs/screenshots/: the tray icon
# in both styles with its tooltip, the tray menu, each meter window, the settings window and
# the about window. Runs on a private virtual screen with a window manager (xfwm4, which honours
# the windows' own button hints) and a tray host. Usage: screenshots.sh [PROGRAM]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
velmora_install cmake ninja-build g++ pkg-config qt6-base-dev xvfb trayer xdotool imagemagick \
  x11-utils xfwm4 dbus
program=${1:-}
if [ -z "$program" ]; then
  cmake --preset linux >/dev/null
  cmake --build --preset linux --target velmora -j"$(nproc)"
  program=build/velmora
fi
program=$(realpath "$program")
out="$root/docs/screenshots"
mkdir -p "$out"

. tests/e2e/linux/lib.sh
set +eu
unset DBUS_SESSION_BUS_ADDRESS # the program docks in trayer over XEmbed
e2e_begin "$program"
app="$E2E_TMP/app"

NO_AT_BRIDGE=1 dbus-run-session -- xfwm4 --compositor=off >"$E2E_TMP/wm.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  e2e_fail "the window manager did not start"
# A quiet blue-grey desktop instead of the bare white root (set once the manager runs).
convert -size 1024x768 xc:'#5f7f9f' "$E2E_TMP/desktop.png"
display -window root "$E2E_TMP/desktop.png" 2>/dev/null
e2e_start_tray

# A load that rises and falls, so that bars and graphs have something to show.
bash -c 'while :; do end=$((SECONDS + 3)); while ((SECONDS < end)); do :; done; sleep 2; done' &
wave1=$!
bash -c 'while :; do end=$((SECONDS + 1)); while ((SECONDS < end)); do :; done; sleep 1; done' &
wave2=$!
E2E_PIDS+=("$wave1" "$wave2")

# frame_crop SHOT WINDOW OUT: the window with its frame, cut from a screenshot.
frame_crop() {
  local x y w h l r t b
  read -r x y w h < <(e2e_geometry "$2")
  read -r l r t b < <(xprop -id "$2" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')
  l=${l:-0} r=${r:-0} t=${t:-0} b=${b:-0}
  convert "$1" -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$3"
}

# start_with SPEED KEY=VALUE...: the program with a settings file holding those keys and the
# speed option (3 fast, 5 slow), waiting for its tray icon.
start_with() {
  local speed=$1
  shift
  e2e_settings_lines '[settings]' "soption$speed=True" soption4=False "$@" >"$app/Settings.inf"
  e2e_start_program
  e2e_wait 20 e2e_tray_icon || e2e_fail "no tray icon (see $E2E_LOG)"
}

exit_program() {
  e2e_open_tray_menu 1
  e2e_menu_keys Up Return
  e2e_wait_program_end >/dev/null || e2e_fail "the program did not end"
}

# The tray corner with the icon's tooltip, and the icon alone four times enlarged.
tray_shots() {
  local name=$1 x y w h shot="$E2E_TMP/$1.png"
  read -r x y w h < <(e2e_tray_icon)
  xdotool mousemove $((x + w / 2)) $((y + h / 2))
  # The tooltip keeps the text it opened with: shoot as soon as it is there.
  e2e_wait 10 e2e_menu_open || e2e_fail "no tooltip"
  e2e_shot "$shot"
  convert "$shot" -crop 240x70+784+698 +repage "$out/tray-$name.png"
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -filter point -resize 400% \
    "$out/tray-$name-x4.png"
  xdotool mousemove 500 400
}

meter() {
  local option=$1 name=$2 seconds=$3 shot="$E2E_TMP/$2.png"
  start_with 3 "soption$option=True"
  e2e_wait 20 e2e_window '^ ?$' || e2e_fail "no meter window for $name"
  sleep "$seconds"
  e2e_shot "$shot"
  frame_crop "$shot" "$(e2e_window '^ ?$')" "$out/meter-$name.png"
  exit_program
}

meter 6 big-bar 5
meter 7 little-bar 5
meter 8 graph 25
meter 9 little-bar-graph 25
meter 10 number 5

# The tray at a steady load with the slow refresh, so the icon and its tooltip agree.
kill $wave1 $wave2
sh -c 'while :; do :; done' &
E2E_PIDS+=($!)
start_with 5 soption1=False soption2=True
sleep 5
tray_shots numbers
exit_program

# Colour icons, with the graph shown so that the menu carries a check mark.
start_with 5 soption1=True soption2=False soption8=True
sleep 5
tray_shots colours

# The menu with its "Show" submenu open.
e2e_open_tray_menu 1
e2e_menu_keys Down Right
sleep 1
e2e_shot "$E2E_TMP/menu.png"
convert "$E2E_TMP/menu.png" -crop 330x200+694+568 +repage "$out/tray-menu.png"
e2e_menu_keys Escape Escape

e2e_open_tray_menu 1
e2e_menu_keys Down Down Return
e2e_wait 10 e2e_window '^Натройки$' || e2e_fail "no settings window"
sleep 1
e2e_shot "$E2E_TMP/settings.png"
frame_crop "$E2E_TMP/settings.png" "$(e2e_window '^Натройки$')" "$out/settings.png"

e2e_open_tray_menu 1
e2e_menu_keys Up Up Return
e2e_wait 10 e2e_window '^О программе' || e2e_fail "no about window"
sleep 1
e2e_shot "$E2E_TMP/about.png"
frame_crop "$E2E_TMP/about.png" "$(e2e_window '^О программе')" "$out/about.png"
exit_program

echo "Screenshots in $out:"
ls -1 "$out"
