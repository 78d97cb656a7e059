#!/usr/bin/env bash
# "Стартовать с системой", clicked in the settings window, writes the user's autostart entry
# for this copy of the program; clicking it again removes the entry. Exit keeps the choice.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_start_tray
e2e_start_program
e2e_wait 20 e2e_tray_icon || e2e_fail "the icon did not dock in the tray"

# Tray menu: Show, Settings, About, Exit.
e2e_open_tray_menu 1
e2e_menu_keys Down Down Return
e2e_wait 10 e2e_window '^Натройки$' || e2e_fail "the settings window did not open"
read -r x y _ _ < <(e2e_geometry "$(e2e_window '^Натройки$')")
# The box sits in its frame at (120, 720) twips, the frame at (480, 2160): 40, 192 pixels.
box_x=$((x + 40 + 7)) box_y=$((y + 192 + 8))
entry="$XDG_CONFIG_HOME/autostart/velmora.desktop"

[ ! -e "$entry" ] || e2e_fail "an autostart entry exists before the click"
xdotool mousemove "$box_x" "$box_y" click 1
e2e_wait 10 test -f "$entry" || e2e_fail "no autostart entry after checking the box"
grep -q '^\[Desktop Entry\]' "$entry" || e2e_fail "the entry is not a desktop entry: $(cat "$entry")"
grep -F "Exec=" "$entry" | grep -qF "$E2E_TMP/app/velmora" ||
  e2e_fail "the entry does not start this copy: $(grep Exec "$entry")"

xdotool mousemove "$box_x" "$box_y" click 1
e2e_wait 10 test ! -e "$entry" || e2e_fail "the autostart entry is still there after clearing"

xdotool mousemove "$box_x" "$box_y" click 1
e2e_wait 10 test -f "$entry" || e2e_fail "no autostart entry after checking the box again"
e2e_open_tray_menu 1
e2e_menu_keys Up Return
e2e_wait_program_end || e2e_fail "the program did not end after Exit"
grep -q $'^scheck2=1\r$' "$E2E_TMP/app/Settings.inf" || e2e_fail "Exit did not keep the checked box"
[ -f "$entry" ] || e2e_fail "Exit removed the autostart entry"
