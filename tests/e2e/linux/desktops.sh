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

# ---- The desktops most people run: a window manager and the panel of each --------------------

# xfwm4 and xfce4-panel with one 32 px panel at the bottom holding only the notification area
# (the "systray" plugin: status-notifier items and XEmbed icons).
desk_start_xfce_panel() {
  mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
  if [ -z "${DESK_WM_PID:-}" ]; then
    xfwm4 --compositor=off >>"$E2E_TMP/wm.log" 2>&1 &
    DESK_WM_PID=$!
    E2E_PIDS+=("$DESK_WM_PID")
  fi
  NO_AT_BRIDGE=1 xfce4-panel >>"$E2E_TMP/panel.log" 2>&1 &
  E2E_PANEL_PID=$!
  E2E_PIDS+=("$E2E_PANEL_PID")
  e2e_wait 20 desk_bus_has org.kde.StatusNotifierWatcher ||
    e2e_fail "xfce4-panel did not start its notification area: $(tail -5 "$E2E_TMP/panel.log")"
}

# marco and mate-panel as a first login sets them up: the notification area at the top right.
desk_start_mate_panel() {
  if [ -z "${DESK_WM_PID:-}" ]; then
    marco --no-composite >>"$E2E_TMP/wm.log" 2>&1 &
    DESK_WM_PID=$!
    E2E_PIDS+=("$DESK_WM_PID")
  fi
  NO_AT_BRIDGE=1 mate-panel >>"$E2E_TMP/panel.log" 2>&1 &
  E2E_PANEL_PID=$!
  E2E_PIDS+=("$E2E_PANEL_PID")
  e2e_wait 20 desk_bus_has org.kde.StatusNotifierWatcher ||
    e2e_fail "mate-panel did not start its notification area: $(tail -5 "$E2E_TMP/panel.log")"
}

# Cinnamon as a login starts it: the shell (window manager, compositor and panel in one) and
# xapp's status-notifier watcher, which hands each item to the panel's xapp-status applet and
# draws the item's menu itself (the watcher runs only where XDG_CURRENT_DESKTOP names
# Cinnamon). One process of ours holds both, so that ending it ends the pair; in a mount
# namespace with a /dev/shm of its own, where the watcher leaves the items' pictures for the
# panel (it removes them only on a clean exit).
desk_start_cinnamon() {
  # The panel with only its two notification areas (XEmbed and status notifiers): the other
  # applets come up one after another and move the icon while they do.
  gsettings set org.cinnamon enabled-applets \
    "['panel1:right:0:systray@cinnamon.org', 'panel1:right:1:xapp-status@cinnamon.org']" ||
    e2e_fail "Cinnamon's settings could not be written"
  # shellcheck disable=SC2016  # expanded by the inner shell
  XDG_CURRENT_DESKTOP=X-Cinnamon NO_AT_BRIDGE=1 unshare -m --propagation private sh -c '
    mount -t tmpfs -o mode=1777 tmpfs /dev/shm || exit 1
    /usr/libexec/xapps/sn-watcher/xapp-sn-watcher & watcher=$!
    cinnamon --replace & shell=$!
    trap "kill \$watcher \$shell; wait" TERM
    wait' >>"$E2E_TMP/panel.log" 2>&1 &
  E2E_PANEL_PID=$!
  E2E_PIDS+=("$E2E_PANEL_PID")
  e2e_wait 30 desk_bus_has org.kde.StatusNotifierWatcher ||
    e2e_fail "xapp-sn-watcher did not start: $(tail -5 "$E2E_TMP/panel.log")"
  e2e_wait 30 desk_bus_has org.x.StatusIconMonitor.cinnamon_0 ||
    e2e_fail "Cinnamon's panel has no status applet: $(grep -i -m 5 error "$E2E_TMP/panel.log")"
}

desk_view() { python3 "$(dirname "${BASH_SOURCE[0]}")/dbusmenu.py" "$@"; }

# "X Y W H" of our icon as the host draws it: the box of the number icon's colours (green,
# yellow, red) in the screenshot $1, within the band $2 (WxH+X+Y) where the panel lies.
desk_drawn_icon() {
  local box
  box=$(convert "$1" -crop "$2" +repage -fill black -fuzz 0 +opaque '#00FF00' -trim \
    -format '%w %h %X %Y' info: 2>/dev/null) || return 1
  # shellcheck disable=SC2086  # "W H X Y" split into $1..$4
  set -- $box "${2#*+}"
  [ "$1" -ge 8 ] && [ "$1" -le 64 ] && [ "$2" -ge 8 ] || return 1
  echo "$(($3 + ${5%+*})) $(($4 + ${5#*+})) $1 $2"
}

# A fresh screenshot $1 shows our icon in the band $2.
desk_shot_icon() { e2e_shot "$1" && desk_drawn_icon "$1" "$2"; }

# The open menus: the popups that are menus, "ID WxH+X+Y CHECKSUM" each. Tooltips are popups
# too; a menu is taller than two lines of text. A popup over the whole screen is a compositing
# shell's stage (Cinnamon's), never a menu.
desk_menus() {
  e2e_popups | awk '{ split($2, g, /[x+-]/)
    if (g[1] > 40 && g[2] > 60 && !(g[1] >= 1024 && g[2] >= 768)) print }'
}

# The open menus that are not the program's own (the host's copy): "ID WxH+X+Y" each.
desk_host_menus() {
  local ours id
  ours=" $(e2e_program_ids | paste -sd ' ') "
  desk_menus | while read -r id geometry _; do
    case "$ours" in *" $id "*) continue ;; esac
    echo "$id $geometry"
  done
}
desk_host_menu_open() { [ -n "$(desk_host_menus)" ]; }
desk_host_submenu_open() { [ "$(desk_host_menus | wc -l)" -ge 2 ]; }
desk_any_menu() { [ -n "$(desk_menus)" ]; }
# A tooltip of the host's: a small popup that is not the program's.
desk_host_tooltip() {
  local ours
  ours=" $(e2e_program_ids | paste -sd ' ') "
  e2e_popups | awk -v ours="$ours" '{ split($2, g, /[x+-]/)
    if (index(ours, " " $1 " ") == 0 && g[1] > 20 && g[2] > 10 && g[2] <= 60) found = 1 }
    END { exit !found }'
}
desk_not() { ! "$@"; }
# A tooltip drawn by a shell as part of its own stage (Cinnamon's), so with no window of its
# own: a box of text in the band of $1's height just above the panel's band $1 (WxH+X+Y),
# where the screen is otherwise one colour.
desk_stage_tooltip() {
  local shot="$E2E_TMP/tooltip.png" size w h x y
  IFS='x+' read -r w h x y <<<"$1"
  e2e_shot "$shot" || return 1
  size=$(convert "$shot" -crop "${w}x${h}+${x}+$((y - h))" +repage -trim -format '%w %h' info:) ||
    return 1
  # shellcheck disable=SC2086  # "W H"
  set -- $size
  [ "$1" -ge 40 ] && [ "$2" -ge 12 ] && [ "$2" -lt "$h" ]
}
desk_no_menu() { [ -z "$(desk_menus)" ]; }

# The check marks as the host holds them: GetLayout now, and the first layout kept and brought
# up to date with the property signals since ($1 first layout, $2 signals), both "the five
# Show items, exactly $3 marked".
desk_marks_are() {
  local first=$1 signals=$2 mode=$3 want m
  want=$(for m in "Show Large Bar" "Show Little Bar" "Show Graph" "Show Little Bar With Graph" \
    "Show Numbers Only"; do printf '%s\tcheckmark\t%s\n' "$m" "$([ "$m" = "$mode" ] && echo 1 || echo 0)"; done)
  desk_view layout >"$E2E_TMP/now.json" || return 1
  [ "$(desk_view marks "$E2E_TMP/now.json" | grep '^Show ')" = "$want" ] || return 1
  [ "$(desk_view marks "$first" "$signals" | grep '^Show ')" = "$want" ]
}

# desk_host_flow NAME START_HOST BAND [CHECKS]: the program with a tray host of a real desktop.
# Run with the program started before the host and after it: the icon appears in the band
# (WxH+X+Y) where the panel is, with its tooltip; the left button opens a menu and the right
# button the host's copy; two "Show ..." changes made in the host's menu leave the marks as the
# host holds them (on the bus, and drawn in its menu: exactly one); Exit from the host's menu
# saves. CHECKS, words: "exact" the icon drawn by the host is our picture pixel for pixel,
# "tooltip" the host shows a tooltip on hovering (found by $DESK_HOST_TOOLTIP BAND where that
# is set, else as a pop-up window of the host's).
desk_host_flow() {
  local name=$1 start=$2 band=$3 drawn=" ${4:-} " order x y w h shot
  local tooltip=${DESK_HOST_TOOLTIP:-desk_host_tooltip}
  e2e_steady_reading 50
  desk_start_bus
  # First the panel, then the program (the full round); then the program first, as at a login
  # where the panel comes late (the icon, a menu, Exit: such a panel may take the icon over
  # XEmbed, whose buttons all reach the program's own menu).
  for order in panel-first program-first; do
    : >"$E2E_LOG"
    rm -f "$E2E_TMP/app/Settings.inf"
    if [ "$order" = program-first ]; then e2e_start_program; sleep 1; $start; else $start; e2e_start_program; fi
    shot="$E2E_TMP/$name-$order.png"
    e2e_wait 30 desk_shot_icon "$shot" "$band" || e2e_fail "$name, $order: no icon drawn in the panel ($band): $(cat "$E2E_LOG")"
    read -r x y w h < <(desk_drawn_icon "$shot" "$band")
    local cx=$((x + w / 2)) cy=$((y + h / 2))
    e2e_input "$name, $order: the icon drawn at ${w}x${h}+$x+$y"

    e2e_input "$name: left click $cx,$cy"
    xdotool mousemove "$cx" "$cy" click 1
    e2e_wait 10 e2e_menu_open || e2e_fail "$name, $order: the left button opened no menu"
    e2e_menu_keys Escape
    e2e_wait 10 desk_no_menu || e2e_fail "$name: the menu did not close: $(e2e_popups | paste -sd ";")"
    if [ "$order" = program-first ]; then
      xdotool mousemove "$cx" "$cy" click 3
      e2e_wait 10 desk_any_menu || e2e_fail "$name, $order: the right button opened no menu"
      e2e_menu_keys Up Return
      e2e_wait_program_end || e2e_fail "$name, $order: the program did not end after Exit"
      [ -s "$E2E_TMP/app/Settings.inf" ] || e2e_fail "$name, $order: Exit saved nothing"
      continue
    fi
    e2e_wait 30 desk_sni_registered ||
      e2e_fail "$name, $order: the icon was not registered: $(cat "$E2E_LOG")"

    desk_view layout >"$E2E_TMP/first.json" || e2e_fail "$name: no exported menu"
    busctl --address="$DBUS_SESSION_BUS_ADDRESS" monitor --json=short \
      --match "type='signal',interface='com.canonical.dbusmenu'" >"$E2E_TMP/signals.json" \
      2>"$E2E_TMP/monitor.log" &
    local monitor=$!
    E2E_PIDS+=("$monitor")
    e2e_wait 10 grep -q Monitoring "$E2E_TMP/monitor.log" || e2e_fail "busctl monitor did not start"

    if [[ " $drawn " == *" exact "* ]]; then
      # Our picture at the size drawn, where its colours are, against the host's pixels.
      desk_view icon "${w}x${h}" "$E2E_TMP/offered.ppm" ||
        e2e_fail "$name: the host draws the icon at ${w}x${h}, a size we do not offer"
      convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage "$E2E_TMP/drawn.png"
      local differ
      differ=$(compare -metric AE "$E2E_TMP/drawn.png" "$E2E_TMP/offered.ppm" null: 2>&1) || true
      [ "$differ" = 0 ] || e2e_fail "$name: the drawn icon differs from our picture in $differ pixels"
    fi

    # The tooltip, as the item hands it to the host, and shown by the host on hovering.
    desk_view tooltip | grep -q '^CPU Usage: 50%$' ||
      e2e_fail "$name: the tooltip reads $(desk_view tooltip)"
    if [[ " $drawn " == *" tooltip "* ]]; then
      xdotool mousemove 512 384 mousemove "$((cx - 1))" "$cy" mousemove "$cx" "$cy"
      e2e_wait 10 "$tooltip" "$band" || e2e_fail "$name: no tooltip on hovering over the icon"
      xdotool mousemove 512 384
      e2e_wait 10 desk_not "$tooltip" "$band" || e2e_fail "$name: the tooltip stayed after the pointer left"
    fi

    local change keys mode row
    for change in "Down Right Down Down Return:Show Graph:2" "Down Right Down Return:Show Little Bar:1"; do
      keys=${change%%:*} mode=${change#*:} row=${mode#*:} mode=${mode%:*}
      e2e_input "$name: right click $cx,$cy"
      xdotool mousemove "$cx" "$cy" click 3
      e2e_wait 10 desk_host_menu_open || {
        e2e_shot "$E2E_TMP/no-host-menu.png"
        e2e_fail "$name: the right button opened no menu of the host; open: $(e2e_popups | paste -sd ';')"
      }
      # shellcheck disable=SC2086  # the keys, one word each
      e2e_menu_keys $keys
      e2e_wait 10 desk_marks_are "$E2E_TMP/first.json" "$E2E_TMP/signals.json" "$mode" ||
        e2e_fail "$name: after \"$mode\" in the host's menu the marks are not one on it: $(desk_view marks "$E2E_TMP/now.json" | paste -sd ';')"
      [ "$(desk_view revisions "$E2E_TMP/signals.json")" -gt 0 ] ||
        e2e_fail "$name: no new layout revision after \"$mode\""
      # The host's menu as drawn: the submenu, one mark, on that row.
      xdotool mousemove "$cx" "$cy" click 3
      e2e_wait 10 desk_host_menu_open || { e2e_shot "$E2E_TMP/no-menu-again.png"; e2e_fail "$name: the host's menu did not open again"; }
      e2e_wait 10 e2e_popups_steady
      local top
      top=" $(desk_host_menus | cut -d ' ' -f 1 | paste -sd ' ') "
      e2e_menu_keys Down Right
      e2e_wait 10 desk_host_submenu_open || e2e_fail "$name: the host's Show submenu did not open"
      local sub
      # The submenu: the menu that opened after the first.
      sub=$(desk_host_menus | while read -r id _; do case "$top" in *" $id "*) ;; *) echo "$id" ;; esac; done | head -n 1)
      [ -n "$sub" ] || e2e_fail "$name: no submenu of the host's own found: $(desk_host_menus | paste -sd ';')"
      import -window "$sub" "$E2E_TMP/$name-menu.png"
      e2e_menu_keys Down
      import -window "$sub" "$E2E_TMP/$name-menu-2.png"
      local drawn_row
      drawn_row=$(desk_view drawn-mark 5 "$E2E_TMP/$name-menu.png" "$E2E_TMP/$name-menu-2.png" 2>>"$E2E_TMP/input.log")
      [ "$drawn_row" = "$row" ] ||
        e2e_fail "$name: the host draws the mark in row $drawn_row of its Show menu, not row $row ($E2E_TMP/$name-menu.png)"
      xdotool key Escape Escape
      e2e_wait 10 desk_no_menu || { xdotool key Escape; e2e_wait 5 desk_no_menu; } ||
        e2e_fail "$name: the host's menu did not close"
    done

    xdotool mousemove "$cx" "$cy" click 3
    e2e_wait 10 desk_host_menu_open || e2e_fail "$name: no host menu for Exit"
    e2e_menu_keys Up Return
    e2e_wait_program_end || e2e_fail "$name, $order: the program did not end after Exit"
    grep -q 'soption7=True' "$E2E_TMP/app/Settings.inf" ||
      e2e_fail "$name: Exit did not save the display mode chosen in the host's menu"
    kill "$monitor" 2>/dev/null
    kill "$E2E_PANEL_PID" 2>/dev/null
    wait "$E2E_PANEL_PID" 2>/dev/null
    e2e_wait 10 sh -c '! dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher | grep -q "boolean true"'
  done
}
