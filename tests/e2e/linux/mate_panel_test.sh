#!/usr/bin/env bash
# MATE 1.26 (marco and mate-panel): the notification area at the top right, a status-notifier
# host that draws the item's menu itself, and draws our picture one to one. See desk_host_flow.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/desktops.sh"
e2e_begin "$1"
desk_host_flow mate desk_start_mate_panel 512x30+512+0 "exact tooltip"
