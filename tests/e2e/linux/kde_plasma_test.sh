#!/usr/bin/env bash
# KDE Plasma 5.27 (kwin_x11, kded5's status-notifier watcher, plasmashell): the system tray in
# the default bottom panel, a status-notifier host whose right button shows its own copy of the
# item's menu and which draws our 22 px picture one to one. See desk_host_flow.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/desktops.sh"
e2e_begin "$1"
band=1024x44+0+724
# Plasma fills a submenu as it first opens, after its toolkit found nothing there to highlight.
DESK_SUBMENU_KEYS=Home
DESK_STOP_HOST=desk_stop_plasma
desk_host_flow kde desk_start_plasma "$band" "exact tooltip"

# At scale 2 (on X11 Plasma scales itself by the font DPI its display settings set) the shell
# draws our number picture at 32 px, one to one.
echo "Xft.dpi: 192" | xrdb -merge
desk_stop_plasma
desk_start_plasma
e2e_start_program
shot=$E2E_TMP/kde-scaled.png
e2e_wait 30 desk_shot_icon "$shot" "$band" || e2e_fail "kde at scale 2: no icon drawn in the panel"
read -r x y w h < <(desk_drawn_icon "$shot" "$band")
[ "${w}x$h" = 32x32 ] || e2e_fail "kde at scale 2: the icon drawn at ${w}x$h, not 32x32"
desk_icon_exact "kde at scale 2" "$shot" "$x" "$y" "$w" "$h"
