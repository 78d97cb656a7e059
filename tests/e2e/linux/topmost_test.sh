#!/usr/bin/env bash
# Under a window manager: with "Поверх всех окон" ticked the meter window asks to stay above
# all others; greyed (2) it does not; the about window always does.
# shellcheck source=tests/e2e/linux/lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_start_wm
e2e_start_tray

above() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
managed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '='; }

for check in 1 2; do
  e2e_settings_lines '[settings]' "scheck1=$check" soption7=True >"$E2E_TMP/app/Settings.inf"
  e2e_start_program
  e2e_wait 20 e2e_tray_icon || e2e_fail "the icon did not dock in the tray"
  e2e_wait 20 e2e_window '^ $' || e2e_fail "no little bar window"
  meter=$(e2e_window '^ $')
  if [ "$check" = 1 ]; then
    e2e_wait 10 above "$meter" || e2e_fail "the meter window is not kept on top with scheck1=1"
  else
    # Once the manager has framed the window, the states asked for at the mapping are set.
    e2e_wait 10 managed "$meter" || e2e_fail "the window manager did not frame the meter window"
    ! above "$meter" || e2e_fail "the meter window is kept on top with scheck1=2"
    e2e_open_tray_menu 1
    e2e_menu_keys Up Up Return # About
    e2e_wait 10 e2e_window '^О программе' || e2e_fail "no about window"
    e2e_wait 10 above "$(e2e_window '^О программе')" || e2e_fail "the about window is not on top"
  fi
  e2e_open_tray_menu 1
  e2e_menu_keys Up Return
  e2e_wait_program_end || e2e_fail "the program did not end after Exit"
done
