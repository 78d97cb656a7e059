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

# xfwm4 and xfce4-panel with one panel at the bottom, $DESK_XFCE_SIZE px (32 unless set),
# holding only the notification area (the "systray" plugin: status-notifier items and XEmbed
# icons).
desk_start_xfce_panel() {
  mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="${DESK_XFCE_SIZE:-32}"/>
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

# KDE Plasma 5.27 as a login brings it up: kwin_x11 (compositing off, so the root window shows
# what is on screen), kded5 with its status-notifier watcher, then plasmashell, whose default
# panel (44 px, at the bottom) holds the system tray, the host. The watcher stays with kded5
# when the shell ends, as in a session whose shell restarts.
desk_plasma_host() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ListNames 2>/dev/null | grep -q '"org.kde.StatusNotifierHost-'
}

desk_start_plasma() {
  export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
  # Its caches and databases of our own, made afresh.
  export XDG_DATA_HOME="$E2E_TMP/data" XDG_CACHE_HOME="$E2E_TMP/cache"
  if [ -z "${DESK_WM_PID:-}" ]; then
    KWIN_COMPOSE=N kwin_x11 --replace >>"$E2E_TMP/wm.log" 2>&1 &
    DESK_WM_PID=$!
    E2E_PIDS+=("$DESK_WM_PID")
    kded5 >>"$E2E_TMP/kded.log" 2>&1 &
    E2E_PIDS+=("$!")
    e2e_wait 30 desk_bus_has org.kde.kded5 || e2e_fail "kded5 did not start: $(tail -5 "$E2E_TMP/kded.log")"
    dbus-send --session --print-reply --dest=org.kde.kded5 /kded org.kde.kded5.loadModule \
      string:statusnotifierwatcher >/dev/null
    e2e_wait 10 desk_bus_has org.kde.StatusNotifierWatcher ||
      e2e_fail "kded5 did not load its status-notifier watcher: $(tail -5 "$E2E_TMP/kded.log")"
  fi
  NO_AT_BRIDGE=1 plasmashell --no-respawn >>"$E2E_TMP/panel.log" 2>&1 &
  E2E_PANEL_PID=$!
  E2E_PIDS+=("$E2E_PANEL_PID")
  e2e_wait 60 desk_plasma_host ||
    e2e_fail "plasmashell did not start its system tray: $(tail -5 "$E2E_TMP/panel.log")"
}

desk_stop_plasma() {
  kill "$E2E_PANEL_PID" 2>/dev/null
  wait "$E2E_PANEL_PID" 2>/dev/null
  e2e_wait 10 desk_not desk_plasma_host
}

desk_view() { python3 "$(dirname "${BASH_SOURCE[0]}")/dbusmenu.py" "$@"; }

# desk_popup_shot ID FILE: the pixels of one of e2e_popups' menus.
desk_popup_shot() { import -window "$1" "$2"; }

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

# desk_icon_exact NAME SHOT X Y W H: the icon drawn there in the screenshot is our picture of
# that size, pixel for pixel (where its colours are: nothing smoothed).
desk_icon_exact() {
  local differ
  desk_view icon "${5}x$6" "$E2E_TMP/offered.ppm" ||
    e2e_fail "$1: the host draws the icon at ${5}x$6, a size we do not offer"
  convert "$2" -crop "${5}x$6+$3+$4" +repage "$E2E_TMP/drawn.png"
  differ=$(compare -metric AE "$E2E_TMP/drawn.png" "$E2E_TMP/offered.ppm" null: 2>&1) || true
  [ "$differ" = 0 ] || e2e_fail "$1: the drawn icon differs from our picture in $differ pixels"
}

# A fresh screenshot $1 shows our icon in the band $2.
desk_shot_icon() { e2e_shot "$1" && desk_drawn_icon "$1" "$2"; }

# e2e_popups less the window manager's own windows: kwin frames windows and draws outlines in
# override-redirect windows of its own. Those share the resource base of the manager's check
# window (the top 11 bits of an X window id name its client).
desk_popups() {
  local wm id rest
  wm=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }')
  e2e_popups | while read -r id rest; do
    case "$id:$wm" in
      0x*:0x*) [ $((id >> 21)) -eq $((wm >> 21)) ] && continue ;;
    esac
    echo "$id $rest"
  done
}

# The open menus: the popups that are menus, "ID WxH+X+Y CHECKSUM" each. Tooltips are popups
# too; a menu is taller than two lines of text. A popup over the whole screen is a compositing
# shell's stage (Cinnamon's), never a menu.
desk_menus() {
  desk_popups | awk '{ split($2, g, /[x+-]/)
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
# The host's submenu is open and filled, its first item highlighted ($DESK_SUBMENU_KEYS, pressed
# once it is open, put the highlight there where the host does not).
desk_host_submenu_ready() {
  e2e_wait 10 desk_host_submenu_open || e2e_fail "$1: the host's Show submenu did not open"
  [ -n "${DESK_SUBMENU_KEYS:-}" ] || return 0
  e2e_input "key $DESK_SUBMENU_KEYS"
  # shellcheck disable=SC2086  # the keys, one word each
  xdotool key $DESK_SUBMENU_KEYS
  e2e_wait 10 e2e_popups_steady || e2e_fail "$1: the host's submenu did not settle"
}
desk_any_menu() { [ -n "$(desk_menus)" ]; }
# A tooltip of the host's: a small popup that is not the program's.
desk_host_tooltip() {
  local ours
  ours=" $(e2e_program_ids | paste -sd ' ') "
  desk_popups | awk -v ours="$ours" '{ split($2, g, /[x+-]/)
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
# is set, else as a pop-up window of the host's), "host-left" the left button opens the host's
# menu too. DESK_EXIT_KEYS: the keys that choose Exit in a menu just opened (Up Return: the last
# item); DESK_HOST_LATE: seconds between the program and the panel in the login order (1);
# DESK_SUBMENU_KEYS: the keys that highlight the first item of a submenu just opened where
# that may not be (none); DESK_STOP_HOST: what ends the host (desk_stop_panel: the panel is
# the watcher too).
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
    if [ "$order" = program-first ]; then
      e2e_start_program
      # The settings window a missing tray brings up must not show while the session comes up.
      while :; do e2e_window '^Натройки' >/dev/null 2>&1 && touch "$E2E_TMP/settings-shown"; sleep 0.2; done &
      local watcher=$!
      E2E_PIDS+=("$watcher")
      sleep "${DESK_HOST_LATE:-1}"
      $start
    else
      $start
      e2e_start_program
    fi
    shot="$E2E_TMP/$name-$order.png"
    e2e_wait 30 desk_shot_icon "$shot" "$band" || e2e_fail "$name, $order: no icon drawn in the panel ($band): $(cat "$E2E_LOG")"
    read -r x y w h < <(desk_drawn_icon "$shot" "$band")
    local cx=$((x + w / 2)) cy=$((y + h / 2))
    e2e_input "$name, $order: the icon drawn at ${w}x${h}+$x+$y"

    e2e_input "$name: left click $cx,$cy"
    xdotool mousemove "$cx" "$cy" click 1
    if [[ " $drawn " == *" host-left "* ]]; then
      e2e_wait 10 desk_host_menu_open || e2e_fail "$name, $order: the left button opened no menu of the host"
    else
      e2e_wait 10 e2e_menu_open || e2e_fail "$name, $order: the left button opened no menu"
    fi
    e2e_menu_keys Escape
    e2e_wait 10 desk_no_menu || e2e_fail "$name: the menu did not close: $(e2e_popups | paste -sd ";")"
    if [ "$order" = program-first ]; then
      xdotool mousemove "$cx" "$cy" click 3
      e2e_wait 10 desk_any_menu || e2e_fail "$name, $order: the right button opened no menu"
      # shellcheck disable=SC2086  # the keys, one word each
      e2e_menu_keys ${DESK_EXIT_KEYS:-Up Return}
      e2e_wait_program_end || e2e_fail "$name, $order: the program did not end after Exit"
      [ -s "$E2E_TMP/app/Settings.inf" ] || e2e_fail "$name, $order: Exit saved nothing"
      kill "$watcher"
      [ ! -e "$E2E_TMP/settings-shown" ] ||
        e2e_fail "$name, $order: the settings window showed with the panel ${DESK_HOST_LATE:-1} s late"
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

    if [[ " $drawn " == *" exact "* ]]; then desk_icon_exact "$name" "$shot" "$x" "$y" "$w" "$h"; fi

    # The tooltip, as the item hands it to the host, and shown by the host on hovering.
    desk_view tooltip | grep -q '^CPU Usage: 50%$' ||
      e2e_fail "$name: the tooltip reads $(desk_view tooltip)"
    if [[ " $drawn " == *" tooltip "* ]]; then
      xdotool mousemove 512 384 mousemove "$((cx - 1))" "$cy" mousemove "$cx" "$cy"
      e2e_wait 10 "$tooltip" "$band" || e2e_fail "$name: no tooltip on hovering over the icon"
      xdotool mousemove 512 384
      e2e_wait 10 desk_not "$tooltip" "$band" || e2e_fail "$name: the tooltip stayed after the pointer left"
    fi

    local change mode row
    for change in "Show Graph:2" "Show Little Bar:1"; do
      mode=${change%:*} row=${change#*:}
      e2e_input "$name: right click $cx,$cy"
      xdotool mousemove "$cx" "$cy" click 3
      e2e_wait 10 desk_host_menu_open || {
        e2e_shot "$E2E_TMP/no-host-menu.png"
        e2e_fail "$name: the right button opened no menu of the host; open: $(e2e_popups | paste -sd ';')"
      }
      e2e_menu_keys Down Right
      desk_host_submenu_ready "$name"
      # shellcheck disable=SC2046  # Down once per row, one word each
      e2e_menu_keys $(printf 'Down %.0s' $(seq "$row")) Return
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
      desk_host_submenu_ready "$name"
      local sub
      # The submenu: the menu that opened after the first.
      sub=$(desk_host_menus | while read -r id _; do case "$top" in *" $id "*) ;; *) echo "$id" ;; esac; done | head -n 1)
      [ -n "$sub" ] || e2e_fail "$name: no submenu of the host's own found: $(desk_host_menus | paste -sd ';')"
      desk_popup_shot "$sub" "$E2E_TMP/$name-menu.png"
      e2e_menu_keys Down
      desk_popup_shot "$sub" "$E2E_TMP/$name-menu-2.png"
      local drawn_row
      drawn_row=$(desk_view drawn-mark 5 "$E2E_TMP/$name-menu.png" "$E2E_TMP/$name-menu-2.png" 2>>"$E2E_TMP/input.log")
      [ "$drawn_row" = "$row" ] ||
        e2e_fail "$name: the host draws the mark in row $drawn_row of its Show menu, not row $row ($E2E_TMP/$name-menu.png)"
      xdotool key Escape Escape
      e2e_wait 10 desk_no_menu || { xdotool key Escape; e2e_wait 5 desk_no_menu; } ||
        e2e_fail "$name: the host's menu did not close: $(e2e_popups | paste -sd ';')"
    done

    xdotool mousemove "$cx" "$cy" click 3
    e2e_wait 10 desk_host_menu_open || e2e_fail "$name: no host menu for Exit"
    # shellcheck disable=SC2086
    e2e_menu_keys ${DESK_EXIT_KEYS:-Up Return}
    e2e_wait_program_end || e2e_fail "$name, $order: the program did not end after Exit"
    grep -q 'soption7=True' "$E2E_TMP/app/Settings.inf" ||
      e2e_fail "$name: Exit did not save the display mode chosen in the host's menu"
    kill "$monitor" 2>/dev/null
    "${DESK_STOP_HOST:-desk_stop_panel}"
  done
}

# ---- GNOME Shell with the AppIndicator extension ---------------------------------------------
# The shell composes the screen and draws its menus itself: the root window shows none of it and
# its menus are no X windows. A GNOME test therefore takes lib.sh's e2e_shot and e2e_popups and
# desk_popup_shot from here (desk_gnome_shot, desk_gnome_menus, desk_gnome_menu_shot).

desk_gnome_shot() { gjs "$(dirname "${BASH_SOURCE[0]}")/gnome_screenshot.js" "$1"; }

desk_gnome_ready() {
  desk_bus_has org.gnome.Shell.Screenshot && desk_bus_has org.kde.StatusNotifierWatcher
}
desk_gnome_overview() {
  dbus-send --session --print-reply --dest=org.gnome.Shell /org/gnome/Shell \
    org.freedesktop.DBus.Properties.Get string:org.gnome.Shell string:OverviewActive | grep -q "boolean $1"
}
desk_gnome_overview_on() { desk_gnome_overview true; }
desk_gnome_overview_off() { desk_gnome_overview false; }

# gnome-shell --x11 as a login starts it: the AppIndicator extension on, no welcome tour, no
# animations, no banners over the top bar. The first start also starts a system bus of our own:
# the machine has seats, so the shell asks logind on the system bus and gives up without an answer.
desk_start_gnome_shell() {
  if [ -z "${DESK_SYSTEM_BUS:-}" ]; then
    cat >"$E2E_TMP/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$XDG_RUNTIME_DIR/system_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    local out
    out=$(dbus-daemon --config-file="$E2E_TMP/system-bus.conf" --fork --print-address=1 --print-pid=1) ||
      e2e_fail "no system bus could be started"
    DESK_SYSTEM_BUS=$(echo "$out" | sed -n 2p)
    E2E_PIDS+=("$DESK_SYSTEM_BUS")
    DBUS_SYSTEM_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
    export DBUS_SYSTEM_BUS_ADDRESS
    gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com']"
    gsettings set org.gnome.shell disable-user-extensions false
    gsettings set org.gnome.shell welcome-dialog-last-shown-version 999
    gsettings set org.gnome.desktop.interface enable-animations false
    gsettings set org.gnome.desktop.notifications show-banners false
    # The extension draws tray icons at 94% opacity (its default); at full opacity what it
    # draws can be held against our picture pixel for pixel.
    gsettings set org.gnome.shell.extensions.appindicator icon-opacity 255
  fi
  # Local files only: no gvfs daemons (and no FUSE mount in our runtime folder).
  GIO_USE_VFS=local GIO_USE_VOLUME_MONITOR=unix NO_AT_BRIDGE=1 \
    gnome-shell --x11 --replace >>"$E2E_TMP/panel.log" 2>&1 &
  E2E_PANEL_PID=$!
  E2E_PIDS+=("$E2E_PANEL_PID")
  # The first start on a machine takes longest (about 8 to 18 s here).
  e2e_wait 60 desk_gnome_ready ||
    e2e_fail "GNOME Shell did not start with its status-notifier watcher: $(tail -5 "$E2E_TMP/panel.log")"
  # Its start ends in the overview; leave that for the desktop.
  e2e_wait 20 desk_gnome_overview_on || e2e_fail "GNOME Shell did not come up in its overview"
  dbus-send --session --print-reply --dest=org.gnome.Shell /org/gnome/Shell org.freedesktop.DBus.Properties.Set \
    string:org.gnome.Shell string:OverviewActive variant:boolean:false >/dev/null
  e2e_wait 10 desk_gnome_overview_off || e2e_fail "GNOME Shell stayed in its overview"
}

# The shell's menu and, while its "Show" submenu is expanded, that submenu's five items, found
# in the screenshot $1 (a fresh one without): lines as e2e_popups gives them, "shell-menu" and
# "shell-submenu". Our icon's menu opens under the right half of the top bar; it is the largest
# area of the menu's colour there, and the expanded submenu the tall area of another colour
# inside it: its title row and the items below, all of one height.
desk_gnome_menus() {
  local shot=${1:-$E2E_TMP/shell-menus.png} geometry id
  if [ -z "${1:-}" ]; then desk_gnome_shot "$shot" || return 0; fi
  convert "$shot" -crop 512x736+512+32 +repage -fuzz 0 -fill black +opaque '#303030' -fill white \
    -opaque '#303030' -define connected-components:verbose=true -connected-components 4 null: |
    awk -v dx=512 -v dy=32 '
      function box(s, b) { split(s, b, /[x+]/) }
      $1 ~ /^[0-9]+:$/ { n++; geo[n] = $2; area[n] = $4; white[n] = ($5 ~ /255,255,255/) }
      END {
        # Hanging from the top bar.
        for (i = 1; i <= n; i++) {
          box(geo[i], b)
          if (white[i] && area[i] > 2000 && b[4] < 32 && (!m || area[i] > area[m])) m = i
        }
        if (!m) exit
        box(geo[m], b); printf "shell-menu %dx%d+%d+%d\n", b[1], b[2], b[3] + dx, b[4] + dy
        for (i = 1; i <= n; i++) {
          if (white[i]) continue
          box(geo[i], s)
          if (s[2] > 120 && s[3] >= b[3] && s[3] + s[1] <= b[3] + b[1] && s[4] >= b[4] &&
              s[4] + s[2] <= b[4] + b[2]) {
            # With a pixel of the menu round it, as round a menu window of its own.
            printf "shell-submenu %dx%d+%d+%d\n", s[1] + 2, s[2] * 5 / 6 + 1, s[3] - 1 + dx, s[4] + s[2] / 6 + dy
            exit
          }
        }
      }' | while read -r id geometry; do
      echo "$id $geometry $(convert "$shot" -crop "$geometry" +repage rgb:- | md5sum | cut -c 1-12)"
    done
}

desk_gnome_menu_shot() {
  local shot="$E2E_TMP/shell-menu-shot.png" geometry
  desk_gnome_shot "$shot" || return 1
  geometry=$(desk_gnome_menus "$shot" | awk -v id="$1" '$1 == id { print $2 }')
  [ -n "$geometry" ] && convert "$shot" -crop "$geometry" +repage "$2"
}
