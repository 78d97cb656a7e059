#!/usr/bin/env bash
# GNOME Shell 43 (gnome-shell --x11) with the AppIndicator extension: the shell draws the icon in
# its top bar and the item's menu for both buttons, inside its compositor; it shows no tooltip.
# The round of desk_host_flow, with the screen and the menus read from the shell's own
# screenshots; its 16 px slot holds our 16 px picture pixel for pixel.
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
