#!/usr/bin/env bash
# One program per session: a second start brings the running program's settings window forward
# (restored when minimised) and ends with code 0, touching neither the tray nor the file; a first
# program killed outright does not keep the next one from starting.
. "$(dirname "$0")/lib.sh"
e2e_no_icon() { ! e2e_tray_icon; }
e2e_begin "$1"
e2e_start_wm
e2e_start_tray

e2e_start_program
first=$E2E_PROGRAM_PID
e2e_wait 20 e2e_tray_icon || e2e_fail "the icon did not dock in the tray"
e2e_window 'Натройки' && e2e_fail "the settings window shows at start"
[ "$(e2e_tray_icons)" -eq 1 ] || e2e_fail "icons docked at start: $(e2e_tray_icons)"

(cd "$E2E_TMP/app" && exec ./velmora) >>"$E2E_TMP/second.log" 2>&1 &
second=$!
E2E_PIDS+=("$second")
e2e_wait 15 sh -c "! kill -0 $second" || e2e_fail "the second start did not end"
wait "$second"
code=$?
[ "$code" -eq 0 ] || e2e_fail "the second start ended with code $code: $(cat "$E2E_TMP/second.log")"
kill -0 "$first" 2>/dev/null || e2e_fail "the first program ended: $(cat "$E2E_LOG")"
e2e_wait 10 e2e_window 'Натройки' || e2e_fail "the first program's settings window did not come forward"
settings=$(e2e_window 'Натройки')
[ "$(xdotool getactivewindow 2>/dev/null)" = "$((settings))" ] ||
  e2e_fail "the settings window shows but is not active (active: $(xdotool getactivewindow 2>&1))"
[ ! -e "$E2E_TMP/app/Settings.inf" ] || e2e_fail "the second start wrote the settings file"
[ "$(e2e_tray_icons)" -eq 1 ] || e2e_fail "icons docked after the second start: $(e2e_tray_icons)"

# Minimised, it comes back restored.
xdotool windowminimize "$settings"
e2e_wait 10 sh -c "xwininfo -id $settings | grep -q 'IsUnMapped'" || e2e_fail "could not minimise the settings window"
(cd "$E2E_TMP/app" && exec ./velmora) >>"$E2E_TMP/second.log" 2>&1
code=$?
[ "$code" -eq 0 ] || e2e_fail "the third start ended with code $code"
e2e_wait 10 sh -c "xwininfo -id $settings | grep -q 'IsViewable'" ||
  e2e_fail "the minimised settings window was not restored"

# Killed outright, the first leaves its lock and socket; the next start runs all the same.
kill -KILL "$first"
wait "$first" 2>/dev/null
e2e_wait 10 e2e_no_icon
e2e_start_program
e2e_wait 20 e2e_tray_icon || e2e_fail "a start after the first was killed did not run ($(e2e_program_running && echo running || echo ended): $(cat "$E2E_LOG"))"
