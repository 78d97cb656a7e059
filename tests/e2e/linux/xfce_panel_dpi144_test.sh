#!/usr/bin/env bash
# xfce4-panel 4.18 in a 48 px panel on a screen of 144 dots per inch (Xft.dpi): Qt scales the
# program by 150% there, GTK leaves the panel at 100% with two rows of 22 px slots; the panel
# still draws our 22 px picture pixel for pixel. See desk_host_flow.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/desktops.sh"
e2e_begin "$1"
echo "Xft.dpi: 144" | xrdb -merge || e2e_fail "Xft.dpi could not be set"
DESK_XFCE_SIZE=48 desk_host_flow xfce-dpi144 desk_start_xfce_panel 1024x56+0+712 exact
