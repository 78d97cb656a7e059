#!/usr/bin/env bash
# A status-notifier panel (lxqt-panel with only its status-notifier area), started before and
# after the program: the icon shows; the left button opens the program's menu; the right button
# opens the panel's own copy of it, and choosing "Show" > "Show Graph" there shows the graph.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/desktops.sh"
e2e_begin "$1"
desk_start_bus

graph_shown() { e2e_program_windows | awk -F '\t' '$2 == " " { split($1, f, " "); if (f[4] > 200) ok = 1 } END { exit !ok }'; }

menu_closed() { ! e2e_menu_open; }

for order in before after; do
  : >"$E2E_LOG"
  rm -f "$E2E_TMP/app/Settings.inf"
  if [ "$order" = before ]; then desk_start_lxqt_panel; e2e_start_program; else e2e_start_program; desk_start_lxqt_panel; fi
  e2e_wait 20 desk_sni_registered ||
    e2e_fail "panel $order: the program's icon was not registered ($(e2e_program_running && echo running || echo ended)): $(cat "$E2E_LOG")"
  e2e_wait 20 desk_panel_icon || e2e_fail "panel $order: no icon in the panel"
  read -r x y w h < <(desk_panel_icon)
  cx=$((x + w / 2)) cy=$((y + h / 2))

  xdotool mousemove "$cx" "$cy" click 1
  e2e_wait 10 e2e_menu_open || e2e_fail "panel $order: the left button opened no menu"
  xdotool key Escape
  e2e_wait 10 menu_closed || e2e_fail "panel $order: the menu did not close"

  xdotool mousemove "$cx" "$cy" click 3
  e2e_wait 10 desk_panel_menu_open ||
    e2e_fail "panel $order: the right button opened no menu: $(tail -3 "$E2E_TMP/panel.log")"
  e2e_menu_keys Down Right Down Down Return  # Show > Show Graph
  e2e_wait 10 graph_shown || e2e_fail "panel $order: no graph window after Show > Show Graph"

  xdotool mousemove "$cx" "$cy" click 1
  e2e_wait 10 e2e_menu_open || e2e_fail "panel $order: no menu for Exit"
  e2e_menu_keys Up Return
  e2e_wait_program_end || e2e_fail "panel $order: the program did not end after Exit"
  desk_stop_panel
done
