#!/usr/bin/env bash
# Cinnamon 5.6 with xapp-sn-watcher: the shell's panel shows status-notifier items through the
# watcher, which draws the item's menu itself; the shell draws its tooltips in its own stage.
# See desk_host_flow.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/desktops.sh"
e2e_begin "$1"
DESK_HOST_TOOLTIP=desk_stage_tooltip desk_host_flow cinnamon desk_start_cinnamon 1024x40+0+728 "exact tooltip"
