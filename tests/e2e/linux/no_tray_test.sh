#!/usr/bin/env bash
# No notification area at all (a window manager and nothing else): the settings window shows
# by itself, stderr says how to get a tray, and closing the window ends the program with its
# settings saved.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_start_wm
e2e_start_program
e2e_wait 30 e2e_window '^Натройки' ||
  e2e_fail "no settings window without a tray ($(e2e_program_running && echo running || echo ended)): $(cat "$E2E_LOG")"
grep -q 'AppIndicator' "$E2E_LOG" || e2e_fail "stderr does not say how to get a tray: $(cat "$E2E_LOG")"
[ ! -e "$E2E_TMP/app/Settings.inf" ] || e2e_fail "settings written before the end"

settings=$(e2e_window '^Натройки')
xdotool windowactivate --sync "$settings" key --clearmodifiers alt+F4
e2e_wait_program_end || e2e_fail "closing the settings window did not end the program"
[ -s "$E2E_TMP/app/Settings.inf" ] || e2e_fail "the settings were not saved on the way out"
