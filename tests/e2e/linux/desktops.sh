# shellcheck shell=bash
# Real desktops for the end-to-end tests: a private session bus, a status-notifier-only panel
# (lxqt-panel with only its statusnotifier plugin) and helpers to find the icon and menus it
# draws. Sourced after lib.sh, never run.

# A session bus of our own, so that panels and the program meet only each other.
desk_start_bus() {
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 \
    --address="unix:path=$XDG_RUNTIME_DIR/bus") || e2e_fail "no session bus could be started"
  DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
  export DBUS_SESSION_BUS_ADDRESS
  E2E_PIDS+=("$(echo "$out" | sed -n 2p)")
}

desk_bus_has() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# Items the status-notifier watcher knows.
desk_sni_items() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null | grep -o '"[^"]*"'
}
desk_sni_registered() { desk_sni_items | grep -q .; }

# lxqt-panel at the bottom, 32 px high, with nothing but a spacer and the status-notifier area.
desk_start_lxqt_panel() {
  mkdir -p "$XDG_CONFIG_HOME/lxqt"
  cat >"$XDG_CONFIG_HOME/lxqt/panel.conf" <<'CONF'
[General]
__userfile__=true
panels=panel1

[panel1]
plugins=spacer, statusnotifier
position=Bottom
panelSize=32
iconSize=22
lockPanel=true
alignment=-1
width=100
width-percent=true

[spacer]
type=spacer

[statusnotifier]
type=statusnotifier
CONF
  NO_AT_BRIDGE=1 QT_QPA_PLATFORM=xcb lxqt-panel >>"$E2E_TMP/panel.log" 2>&1 &
  E2E_PANEL_PID=$!
  E2E_PIDS+=("$E2E_PANEL_PID")
  e2e_wait 20 desk_bus_has org.kde.StatusNotifierWatcher ||
    e2e_fail "lxqt-panel did not start its status-notifier area ($(kill -0 $E2E_PANEL_PID 2>/dev/null && echo running || echo ended)): $(tail -5 "$E2E_TMP/panel.log")"
}

desk_stop_panel() {
  kill "$E2E_PANEL_PID" 2>/dev/null
  wait "$E2E_PANEL_PID" 2>/dev/null
  e2e_wait 10 sh -c '! dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher | grep -q "boolean true"'
}

# "X Y W H" of the icon in the bottom panel (32 px, black without a theme): whatever is not
# black there, from a fresh screenshot.
desk_panel_icon() {
  local shot="$E2E_TMP/panel-icon.png" h box
  e2e_shot "$shot" || return 1
  h=$(identify -format '%h' "$shot")
  box=$(convert "$shot" -crop "x32+0+$((h - 32))" +repage -bordercolor black -border 1 -trim \
    -format '%w %h %X %Y' info: 2>/dev/null) || return 1
  # shellcheck disable=SC2086  # "W H X Y" split into $1..$4
  set -- $box
  [ "$1" -ge 8 ] && [ "$1" -le 64 ] && [ "$2" -ge 8 ] && [ "$2" -le 32 ] || return 1
  echo "$(($3 - 1)) $(($4 - 1 + h - 32)) $1 $2"
}

# A menu of the panel's own (an override-redirect top-level of lxqt-panel) is open.
desk_panel_menu_open() {
  local id
  for id in $(xwininfo -root -tree | awk '/\("lxqt-panel" "lxqt-panel"\)/ { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' &&
      xwininfo -id "$id" | grep -q IsViewable && return 0
  done
  return 1
}
