#!/usr/bin/env bash
# An XEmbed tray (trayer): pressing a button over the icon opens nothing; the release opens the
# menu, for either button.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_start_tray
e2e_start_program
e2e_wait 20 e2e_tray_icon || e2e_fail "the icon did not dock in the tray"
read -r x y w h < <(e2e_tray_icon)

for button in 1 3; do
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) mousedown "$button"
  # Nothing to wait for but the absence of a menu: give the program a moment to get it wrong.
  sleep 1
  ! e2e_menu_open || e2e_fail "button $button: the press alone opened the menu"
  e2e_program_running || e2e_fail "the program ended"
  xdotool mouseup "$button"
  e2e_wait 10 e2e_menu_open || e2e_fail "button $button: the release opened no menu"
  xdotool key Escape
  closed() { ! e2e_menu_open; }
  e2e_wait 10 closed || e2e_fail "button $button: the menu did not close"
done

e2e_open_tray_menu 3
e2e_menu_keys Up Return
e2e_wait_program_end || e2e_fail "the program did not end after Exit"
