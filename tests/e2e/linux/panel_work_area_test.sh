#!/usr/bin/env bash
# Under openbox with a 48 px tint2 panel at the bottom that reserves its strut (and trayer at
# the top for the icon): the meter window shown at start, which the start-up cascade loaded
# hidden, opens at the place it was given then (not where openbox would put it); "Lower Right"
# puts a meter window's frame flush with the right edge and on the panel's top, not over it (the
# 500-twip margin is only 33 px); and windows whose layout has no minimise or maximise button
# (the meter windows, the about window) are offered neither by the manager; the about window's
# frame opens at its layout's place.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_start_wm
mkdir -p "$E2E_TMP/tint2"
printf '%s\n' 'panel_items = T' 'panel_size = 100% 48' 'panel_position = bottom center horizontal' \
  'panel_layer = top' 'strut_policy = follow_size' >"$E2E_TMP/tint2/tint2rc"
tint2 -c "$E2E_TMP/tint2/tint2rc" >"$E2E_TMP/tint2.log" 2>&1 &
E2E_PIDS+=("$!")
e2e_wait 20 sh -c "xprop -root _NET_WORKAREA | grep -q '= 0, 0, 1024, 720'" ||
  e2e_fail "the panel reserved no strut: $(xprop -root _NET_WORKAREA); $(cat "$E2E_TMP/tint2.log")"
trayer --edge top --align right --widthtype request --height 24 >>"$E2E_TMP/trayer.log" 2>&1 &
E2E_PIDS+=("$!")
e2e_wait 10 e2e_tray_panel || e2e_fail "trayer did not start: $(cat "$E2E_TMP/trayer.log")"

# The slow speed is read from the file before the position: its handler loads all five meter
# windows hidden, each placed by the design's "Upper Center"; the little bar is then shown. The
# other four are loaded again after the position was read, at "Lower Right".
e2e_settings_lines '[settings]' scheck1=1 soption4=False soption5=True soption7=True \
  soption14=False soption15=True >"$E2E_TMP/app/Settings.inf"
e2e_start_program
e2e_wait 20 e2e_window '^ $' || e2e_fail "no little bar window"
meter=$(e2e_window '^ $')

e2e_wait 10 sh -c "xprop -id $meter _NET_FRAME_EXTENTS | grep -q =" || e2e_fail "openbox gave no frame"
read -r fx fy fw fh < <(e2e_frame "$meter")
# Upper Center: SW / 2 - W / 2 across, 0 down.
centre=$((2 * fx + fw - 1024))
{ [ "$fy" -eq 0 ] && [ "$centre" -ge -1 ] && [ "$centre" -le 1 ]; } ||
  e2e_fail "the first meter window's frame is at ${fw}x${fh}+${fx}+${fy}, not at the top centre"

e2e_wait 20 e2e_tray_icon || e2e_fail "the icon did not dock in the tray"
e2e_open_tray_menu 1
e2e_menu_keys Down Right Down Down Return # Show > Show Graph
at_lower_right() {
  local id
  for id in $(e2e_program_ids); do
    [ "$id" = "$meter" ] && continue
    xwininfo -id "$id" | grep -q IsViewable || continue
    xprop -id "$id" _NET_FRAME_EXTENTS | grep -q = || continue
    read -r fx fy fw fh < <(e2e_frame "$id")
    [ $((fx + fw)) -eq 1024 ] && [ $((fy + fh)) -eq 720 ] && return 0
  done
  return 1
}
e2e_wait 10 at_lower_right ||
  e2e_fail "the graph window's frame is at ${fw}x${fh}+${fx}+${fy}, not flush with the right edge on the panel's top (720)"
e2e_shot "$E2E_TMP/screen.png"

# What the manager offers the meter windows and the about window: moving and closing, never
# minimising or maximising; nor may the about window's Motif hints ask for either.
offers_no_minimising() {
  local actions
  actions=$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
  case "$actions" in
    *MINIMIZE* | *MAXIMIZE*) e2e_fail "$2 may be minimised or maximised: $actions" ;;
    *_NET_WM_ACTION_MOVE*) ;;
    *) e2e_fail "openbox announced no actions for $2: $actions" ;;
  esac
}
for window in $(e2e_program_ids); do
  xwininfo -id "$window" | grep -q IsViewable || continue
  offers_no_minimising "$window" "meter window $window"
done
e2e_open_tray_menu 1
e2e_menu_keys Up Up Return
e2e_wait 10 e2e_window '^О программе' || e2e_fail "no about window"
about=$(e2e_window '^О программе')
e2e_wait 10 sh -c "xprop -id $about _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MOVE" ||
  e2e_fail "openbox announced no actions for the about window"
offers_no_minimising "$about" "the about window"
# Its outer frame at the layout's place, 7620, 6930 twips: 508, 462 pixels (it fits above the
# panel, so nothing moves it).
read -r fx fy fw fh < <(e2e_frame "$about")
{ [ "$fx" -eq 508 ] && [ "$fy" -eq 462 ]; } ||
  e2e_fail "the about window's frame is at ${fw}x${fh}+${fx}+${fy}, not at 508, 462"
# Functions (second field): resize 2, move 4, minimise 8, maximise 16, close 32.
read -r flags functions _ < <(xprop -id "$about" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')
{ [ $((flags & 1)) -eq 1 ] && [ $((functions & 24)) -eq 0 ] && [ $((functions & 1)) -eq 0 ]; } ||
  e2e_fail "the about window's Motif hints allow minimising or maximising: $(xprop -id "$about" _MOTIF_WM_HINTS)"

kill -TERM "$E2E_PROGRAM_PID"
e2e_wait_program_end || e2e_fail "the program did not end after SIGTERM"
