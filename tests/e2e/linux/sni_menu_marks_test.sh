#!/usr/bin/env bash
# The check marks of the exported menu, read on the bus as a status-notifier host holds them:
# after a change made in the host's menu, in the program's own menu and in the settings window,
# GetLayout and a copy kept from the start and brought up to date only by ItemsPropertiesUpdated
# both show all five "Show ..." items as check items with exactly one mark, and every change
# announces a new layout revision for hosts that keep their first copy. The icon's picture is
# offered at every even size from 16 to 64 px, whole pixels of our palette.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/desktops.sh"
e2e_begin "$1"
desk_start_bus
view() { python3 "$(dirname "$0")/dbusmenu.py" "$@"; }

desk_start_lxqt_panel
e2e_start_program
e2e_wait 20 desk_sni_registered ||
  e2e_fail "the program's icon was not registered: $(cat "$E2E_LOG")"
e2e_wait 10 view layout || e2e_fail "no exported menu: $(view layout 2>&1)"
view layout >"$E2E_TMP/first.json"
busctl --address="$DBUS_SESSION_BUS_ADDRESS" monitor --json=short \
  --match "type='signal',interface='com.canonical.dbusmenu'" >"$E2E_TMP/signals.json" \
  2>"$E2E_TMP/monitor.log" &
E2E_PIDS+=("$!")
e2e_wait 10 grep -q Monitoring "$E2E_TMP/monitor.log" || e2e_fail "busctl monitor did not start"

modes=("Show Large Bar" "Show Little Bar" "Show Graph" "Show Little Bar With Graph" "Show Numbers Only")
# The five Show items as "label<TAB>checkmark<TAB>state", the one named marked.
expected_marks() {
  local mode
  for mode in "${modes[@]}"; do
    printf '%s\tcheckmark\t%s\n' "$mode" "$([ "$mode" = "$1" ] && echo 1 || echo 0)"
  done
}
show_marks() { grep '^Show ' "$1"; }

now_marks() { view layout >"$E2E_TMP/now.json" && view marks "$E2E_TMP/now.json" >"$E2E_TMP/now.marks"; }
marked_now() { now_marks && [ "$(show_marks "$E2E_TMP/now.marks")" = "$(expected_marks "$1")" ]; }

revisions=0
check_marks() {
  local mode=$1 how=$2 kept
  e2e_wait 10 marked_now "$mode" ||
    e2e_fail "after $how, GetLayout does not show one mark on \"$mode\":
$(cat "$E2E_TMP/now.marks")"
  kept=$(view marks "$E2E_TMP/first.json" "$E2E_TMP/signals.json" | grep '^Show ')
  [ "$kept" = "$(expected_marks "$mode")" ] ||
    e2e_fail "after $how, a host applying property updates holds other marks than one on \"$mode\":
$kept"
  local now
  now=$(view revisions "$E2E_TMP/signals.json")
  [ "$now" -gt "$revisions" ] || e2e_fail "after $how, no new layout revision (LayoutUpdated) was announced"
  revisions=$now
  # Settings, About and Exit are no check items: no empty box on hosts that draw one.
  ! grep -Pq '^(Settings|About|Exit)\t(?!-\t)' "$E2E_TMP/now.marks" ||
    e2e_fail "an item outside the Show group became a check item: $(cat "$E2E_TMP/now.marks")"
}

[ "$(view marks "$E2E_TMP/first.json" | grep -c $'\tcheckmark\t0$')" -eq 5 ] ||
  e2e_fail "at start the five Show items are not unmarked check items: $(view marks "$E2E_TMP/first.json")"

# 1. The host's menu, as a host sends a choice.
view click "Show Graph"
check_marks "Show Graph" "\"Show Graph\" chosen in the host's menu"

# 2. The program's own menu (the left button on this panel).
e2e_wait 20 desk_panel_icon || e2e_fail "no icon in the panel"
read -r x y w h < <(desk_panel_icon)
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
e2e_wait 10 e2e_menu_open || e2e_fail "the left button opened no menu"
e2e_menu_keys Down Right Down Return  # Show > Show Little Bar
check_marks "Show Little Bar" "\"Show Little Bar\" chosen in the program's own menu"

# 3. The settings window: "Показывать гистограмму", the first display option.
view click "Settings"
e2e_wait 10 e2e_window '^Натройки' || e2e_fail "\"Settings\" showed no settings window"
read -r sx sy _ _ < <(e2e_geometry "$(e2e_window '^Натройки')")
e2e_input "click the first display option"
xdotool mousemove $((sx + 20)) $((sy + 25)) click 1
check_marks "Show Large Bar" "the first display option chosen in the settings window"

# The picture: every even size from 16 to 64 px, and at each only our palette (number icons:
# green, yellow, red and black; transparent margins show white here).
sizes=$(view icon-sizes | paste -sd ' ')
[ "$sizes" = "$(seq 16 2 64 | sed 's/.*/&x&/' | paste -sd ' ')" ] ||
  e2e_fail "IconPixmap offers $sizes"
for size in 16x16 22x22 28x28 44x44 64x64; do
  view icon "$size" "$E2E_TMP/icon.ppm" || e2e_fail "no $size picture"
  others=$(convert "$E2E_TMP/icon.ppm" -depth 8 txt:- | tail -n +2 | grep -Eiv '#(00FF00|FFFF00|FF0000|000000|FFFFFF) ' | head -3)
  [ -z "$others" ] || e2e_fail "the $size picture has colours outside the palette: $others"
done

view click "Exit"
e2e_wait_program_end || e2e_fail "the program did not end after Exit"
grep -q 'soption6=True' "$E2E_TMP/app/Settings.inf" ||
  e2e_fail "Exit did not save the display mode: $(cat "$E2E_TMP/app/Settings.inf")"
