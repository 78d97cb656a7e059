#!/usr/bin/env bash
# GNOME Shell 43 (gnome-shell --x11) with the AppIndicator extension: the shell draws the icon in
# its top bar and the item's menu for both buttons, inside its compositor; it shows no tooltip.
# The round of desk_host_flow, with the screen and the menus read from the shell's own
# screenshots; its 16 px slot holds our 16 px picture pixel for pixel, and at scale 2 its 32 px
# slot our 32 px picture.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/desktops.sh"
e2e_shot() { desk_gnome_shot "$1"; }
e2e_popups() { desk_gnome_menus; }
desk_popup_shot() { desk_gnome_menu_shot "$1" "$2"; }
# Up in a menu with nothing highlighted highlights nothing there: Exit is the fourth item.
DESK_EXIT_KEYS="Down Down Down Down Return"
# At a login the extension's watcher came up 3.8 s after programs started with the session.
DESK_HOST_LATE=4
e2e_begin "$1"
desk_host_flow gnome desk_start_gnome_shell 1024x32+0+0 "exact host-left"

# At scale 2 (gnome-settings-daemon's for a HiDPI screen) the slot is 32 px: our 32 px picture,
# pixel for pixel.
desk_stop_panel
gsettings set org.gnome.desktop.interface scaling-factor 2
/usr/libexec/gsd-xsettings >>"$E2E_TMP/xsettings.log" 2>&1 &
E2E_PIDS+=("$!")
e2e_wait 20 desk_bus_has org.gnome.SettingsDaemon.XSettings ||
  e2e_fail "gnome-settings-daemon's screen settings did not start: $(tail -3 "$E2E_TMP/xsettings.log")"
desk_start_gnome_shell
e2e_start_program
e2e_wait 30 desk_shot_icon "$E2E_TMP/gnome-scale-2.png" 1024x64+0+0 ||
  e2e_fail "at scale 2: no icon drawn in the top bar: $(cat "$E2E_LOG")"
read -r x y w h < <(desk_drawn_icon "$E2E_TMP/gnome-scale-2.png" 1024x64+0+0)
[ "${w}x$h" = 32x32 ] || e2e_fail "at scale 2 the top bar draws the icon at ${w}x$h, not 32x32"
desk_view icon 32x32 "$E2E_TMP/offered.ppm" || e2e_fail "no 32x32 picture offered"
convert "$E2E_TMP/gnome-scale-2.png" -crop "32x32+$x+$y" +repage "$E2E_TMP/drawn.png"
differ=$(compare -metric AE "$E2E_TMP/drawn.png" "$E2E_TMP/offered.ppm" null: 2>&1) || true
[ "$differ" = 0 ] || e2e_fail "at scale 2 the drawn icon differs from our picture in $differ pixels"
