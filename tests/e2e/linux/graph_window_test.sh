#!/usr/bin/env bash
# A settings file that chooses the graph: after start the graph window is the one meter window
# on screen, drawn in white on black, and the tray holds a number icon.
# shellcheck source=tests/e2e/linux/lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_start_tray
e2e_graph_settings >"$E2E_TMP/app/Settings.inf"
e2e_load_cpu
e2e_start_program

e2e_wait 20 e2e_tray_icon || e2e_fail "the icon did not dock in the tray"
e2e_wait 20 e2e_window '^ $' || e2e_fail "no graph window"
windows=$(e2e_program_windows)
[ "$(echo "$windows" | wc -l)" -eq 1 ] || e2e_fail "expected one meter window, saw: $windows"
read -r x y w h < <(e2e_geometry "$(e2e_window '^ $')")
# 3585 x 975 twips at 15 twips per pixel.
{ [ "$w" -eq 239 ] && [ "$h" -eq 65 ]; } || e2e_fail "graph window is ${w}x$h, expected 239x65"

# Once readings have arrived: the label and the graph line right of it are drawn.
shot="$E2E_TMP/graph.png"
graph_drawn() {
  e2e_shot "$shot" &&
    [ "$(e2e_count_colour "$shot" "80x$((h - 4))+$((x + 150))+$((y + 2))" '#FFFFFF')" -gt 0 ] &&
    [ "$(e2e_count_colour "$shot" "40x17+$((x + 104))+$((y + 2))" '#FFFFFF')" -gt 0 ]
}
e2e_wait 20 graph_drawn || true  # what is missing is told below
area=$((w * h))
black=$(e2e_count_colour "$shot" "${w}x${h}+${x}+${y}" '#000000')
[ $((black * 10)) -ge $((area * 7)) ] || e2e_fail "graph window is not mostly black ($black of $area)"
# Right of the label: the newest readings, a busy machine's line near the top.
right=$(e2e_count_colour "$shot" "80x$((h - 4))+$((x + 150))+$((y + 2))" '#FFFFFF')
[ "$right" -gt 0 ] || e2e_fail "no white graph line in the graph window"
label=$(e2e_count_colour "$shot" "40x17+$((x + 104))+$((y + 2))" '#FFFFFF')
[ "$label" -gt 0 ] || e2e_fail "no white label text in the graph window"

read -r background digits < <(e2e_number_icon_pixels "$shot")
{ [ "$background" -ge 100 ] && [ "$digits" -ge 10 ]; } ||
  e2e_fail "tray icon is not a number icon (background $background, digits $digits)"
e2e_program_running || e2e_fail "the program ended"
