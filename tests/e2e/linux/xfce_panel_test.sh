#!/usr/bin/env bash
# xfce4-panel 4.18 (with xfwm4): its notification area, a status-notifier host that draws the
# item's menu itself and our 22 px picture pixel for pixel. See desk_host_flow.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/desktops.sh"
e2e_begin "$1"
desk_host_flow xfce desk_start_xfce_panel 1024x40+0+728 "exact tooltip"
