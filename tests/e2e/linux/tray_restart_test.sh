#!/usr/bin/env bash
# The tray icon without a notification area: the program keeps running and says so once; the
# icon docks when a tray host starts, and again after the host is restarted, and its menu works.
# shellcheck source=tests/e2e/linux/lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
# A steady reading: the icon's picture never changes, so a paint lost while it docks would not
# be made good by the next one.
e2e_steady_reading 50
e2e_start_program
e2e_wait 20 grep -q 'no notification area' "$E2E_LOG" || e2e_fail "no notice without a tray"
e2e_program_running || e2e_fail "the program ended without a tray"

for round in first second; do
  e2e_start_tray
  e2e_wait 20 e2e_tray_icon || e2e_fail "the icon did not dock in the $round tray"
  shot="$E2E_TMP/tray-$round.png"
  # The picture comes with the next tick.
  number_icon() {
    e2e_shot "$shot" && read -r background digits < <(e2e_number_icon_pixels "$shot") &&
      [ "$background" -ge 100 ] && [ "$digits" -ge 10 ]
  }
  e2e_wait 20 number_icon || true  # what is missing is told below
  read -r background digits < <(e2e_number_icon_pixels "$shot")
  { [ "$background" -ge 100 ] && [ "$digits" -ge 10 ]; } ||
    e2e_fail "no number icon in the $round tray (background $background, digits $digits); the tray holds:
$(xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ { p = 1 } p' | head -n 12)"
  [ "$round" = second ] || e2e_stop_tray
done
[ "$(grep -c 'no notification area' "$E2E_LOG")" -eq 1 ] || e2e_fail "the notice was not printed once"

e2e_open_tray_menu 1
e2e_menu_keys Up Return
e2e_wait_program_end || e2e_fail "the program did not end after Exit"
