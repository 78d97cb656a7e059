#!/usr/bin/env bash
# lxqt-panel's status-notifier area as a host of a real desktop: the same round as xfce4-panel
# and MATE (see desk_host_flow); it draws our 22 px picture one to one.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/desktops.sh"
e2e_begin "$1"
desk_host_flow lxqt desk_start_lxqt_panel 1024x32+0+736 exact
