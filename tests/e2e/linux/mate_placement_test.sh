#!/usr/bin/env bash
# Under marco with mate-panel's two 24 px panels (top and bottom), a meter window "on top" at
# "Lower Right": framed by marco with its title bar and close button (no minimise, no maximise),
# flush with the right edge and 500 twips above the screen's bottom, which lies inside the work
# area, so nothing moves it (it stands 9 px above the bottom panel).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/desktops.sh"
e2e_begin "$1"
desk_start_bus
desk_start_mate_panel
e2e_wait 20 sh -c "xprop -root _NET_WORKAREA | grep -q '= 0, 25, 1024, 719'" ||
  e2e_fail "the panels reserved no struts at the top and bottom: $(xprop -root _NET_WORKAREA)"

e2e_settings_lines '[settings]' scheck1=1 soption7=True soption14=False soption15=True \
  >"$E2E_TMP/app/Settings.inf"
e2e_start_program
e2e_wait 20 e2e_window '^ $' || e2e_fail "no little bar window"
meter=$(e2e_window '^ $')
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
framed() { ! xwininfo -id "$meter" -tree | grep -q "Parent window id: $root"; }
e2e_wait 10 framed || e2e_fail "marco gave the meter window no frame: $(xprop -id "$meter" _NET_WM_WINDOW_TYPE)"
# "On top" is applied when the window is first activated; it must not cost the frame.
e2e_wait 10 sh -c "xprop -id $meter _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE" ||
  e2e_fail "the meter window is not above others: $(xprop -id "$meter" _NET_WM_STATE)"
framed || e2e_fail "the meter window lost its frame when put above others"

read -r x y w h < <(e2e_geometry "$meter")
read -r l r t b < <(xprop -id "$meter" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
[ "$t" -gt "$b" ] || e2e_fail "the frame has no title bar: extents $l $r $t $b"
fx=$((x - l)) fy=$((y - t)) fw=$((w + l + r)) fh=$((h + t + b))
{ [ $((fx + fw)) -eq 1024 ] && [ $((fy + fh)) -ge 734 ] && [ $((fy + fh)) -le 735 ]; } ||
  e2e_fail "the frame is at ${fw}x${fh}+${fx}+${fy}, not flush with the right edge and 33 px above the bottom"

actions=$(xprop -id "$meter" _NET_WM_ALLOWED_ACTIONS)
case "$actions" in
  *MINIMIZE* | *MAXIMIZE*) e2e_fail "the meter window may be minimised or maximised: $actions" ;;
  *_NET_WM_ACTION_CLOSE*) ;;
  *) e2e_fail "marco announced no actions for the meter window: $actions" ;;
esac
e2e_shot "$E2E_TMP/screen.png"

kill -TERM "$E2E_PROGRAM_PID"
e2e_wait_program_end || e2e_fail "the program did not end after SIGTERM"
