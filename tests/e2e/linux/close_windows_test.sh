#!/usr/bin/env bash
# Under a window manager, closing windows by their close request (Alt+F4): the settings window
# only hides and comes back at the same place from "Settings"; a meter window goes away; the
# program keeps running through both.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_start_wm
e2e_start_tray
e2e_settings_lines '[settings]' soption10=True >"$E2E_TMP/app/Settings.inf"
e2e_start_program
e2e_wait 20 e2e_tray_icon || e2e_fail "the icon did not dock in the tray"
e2e_wait 20 e2e_window '^ $' || e2e_fail "no number window"

settings() { e2e_window '^Натройки$'; }
e2e_open_tray_menu 1
e2e_menu_keys Down Down Return
e2e_wait 10 settings || e2e_fail "the settings window did not open"
id=$(settings)
before=$(e2e_geometry "$id")
xdotool windowactivate --sync "$id" key alt+F4
e2e_wait 10 sh -c "! xwininfo -id $id | grep -q IsViewable" || e2e_fail "the settings window did not hide"
e2e_program_running || e2e_fail "closing the settings window ended the program"

e2e_open_tray_menu 1
e2e_menu_keys Down Down Return
e2e_wait 10 settings || e2e_fail "the settings window did not come back"
[ "$(settings)" = "$id" ] || e2e_fail "the settings window was made anew"
[ "$(e2e_geometry "$id")" = "$before" ] || e2e_fail "the settings window moved: $before -> $(e2e_geometry "$id")"

meter=$(e2e_window '^ $')
xdotool windowactivate --sync "$meter" key alt+F4
e2e_wait 10 sh -c '! xwininfo -id '"$meter"' 2>/dev/null | grep -q IsViewable' ||
  e2e_fail "the number window did not close"
e2e_program_running || e2e_fail "closing the meter window ended the program"
e2e_open_tray_menu 1
e2e_menu_keys Up Return
e2e_wait_program_end || e2e_fail "the program did not end after Exit"
