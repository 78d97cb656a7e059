#!/usr/bin/env bash
# Under a window manager (openbox): "Lower Right" puts the meter window's frame flush with the
# right edge and 500 twips above the bottom; meter windows stay out of taskbars and pagers and
# are offered no minimising or maximising, also when shown without "on top" (made once, never
# made again); hidden by the desktop's "show desktop", a meter window comes back when it is
# chosen again.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_start_wm
e2e_start_tray
e2e_settings_lines '[settings]' scheck1=0 soption7=True soption14=False soption15=True \
  >"$E2E_TMP/app/Settings.inf"
e2e_start_program
e2e_wait 20 e2e_window '^ $' || e2e_fail "no little bar window"
meter=$(e2e_window '^ $')

e2e_wait 10 sh -c "xprop -id $meter _NET_FRAME_EXTENTS | grep -q =" || e2e_fail "openbox gave no frame"
read -r fx fy fw fh < <(e2e_frame "$meter")
# Bottom: 768 px less the 500-twip margin (33.3 px at 15 twips a pixel), rounded.
{ [ $((fx + fw)) -eq 1024 ] && [ $((fy + fh)) -ge 734 ] && [ $((fy + fh)) -le 735 ]; } ||
  e2e_fail "the frame is at ${fw}x${fh}+${fx}+${fy}, not flush with the right edge and 33 px above the bottom"

xprop -id "$meter" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
  e2e_fail "the meter window is listed in taskbars: $(xprop -id "$meter" _NET_WM_STATE)"
xprop -id "$meter" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_PAGER ||
  e2e_fail "the meter window is listed in pagers: $(xprop -id "$meter" _NET_WM_STATE)"

actions=$(xprop -id "$meter" _NET_WM_ALLOWED_ACTIONS)
case "$actions" in
  *MINIMIZE* | *MAXIMIZE*) e2e_fail "the meter window may be minimised or maximised: $actions" ;;
  *_NET_WM_ACTION_MOVE*) ;;
  *) e2e_fail "openbox announced no actions for the meter window: $actions" ;;
esac

# Its layout has no minimise button, so the one way a user hides it is the desktop's "show
# desktop" (openbox's Super+D).
viewable() { xwininfo -id "$meter" | grep -q IsViewable; }
e2e_input "key super+d"
xdotool key super+d
e2e_wait 10 sh -c "! xwininfo -id $meter | grep -q IsViewable" ||
  e2e_fail "openbox's show desktop did not hide the meter window"
e2e_open_tray_menu 1
e2e_menu_keys Down Right Down Return  # Show > Show Little Bar
e2e_wait 10 viewable || e2e_fail "the hidden meter window stayed hidden: $(xprop -root _NET_SHOWING_DESKTOP)"

e2e_open_tray_menu 1
e2e_menu_keys Up Return
e2e_wait_program_end || e2e_fail "the program did not end after Exit"
