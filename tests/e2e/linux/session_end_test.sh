#!/usr/bin/env bash
# The end of the session: SIGTERM (as a logout or shutdown sends it) saves what "Exit" saves and
# ends the program with code 0; a burst of signals during the write corrupts nothing.
. "$(dirname "$0")/lib.sh"
e2e_no_icon() { ! e2e_tray_icon; }
e2e_begin "$1"
e2e_start_tray

for round in single burst; do
  # A hand-made file: the program writes it back in its own form, the graph still chosen.
  e2e_settings_lines '[SETTINGS]' 'soption8 = -1' 'remark=by hand' >"$E2E_TMP/app/Settings.inf"
  e2e_start_program
  e2e_wait 20 e2e_tray_icon || e2e_fail "$round: the icon did not dock in the tray"
  e2e_wait 20 e2e_window '^ $' || e2e_fail "$round: the graph window did not show"
  if [ "$round" = single ]; then
    kill -TERM "$E2E_PROGRAM_PID"
  else
    for _ in $(seq 50); do kill -TERM "$E2E_PROGRAM_PID" 2>/dev/null || break; done
  fi
  e2e_wait_program_end
  code=$?
  [ "$code" -eq 0 ] || e2e_fail "$round: after SIGTERM the program ended with code $code ($(e2e_program_running && echo still running || echo ended)): $(cat "$E2E_LOG")"
  e2e_graph_settings >"$E2E_TMP/expected.inf"
  cmp "$E2E_TMP/expected.inf" "$E2E_TMP/app/Settings.inf" ||
    e2e_fail "$round: settings file differs: $(diff <(cat -A "$E2E_TMP/expected.inf") <(cat -A "$E2E_TMP/app/Settings.inf"))"
  others=$(find "$E2E_TMP/app" -mindepth 1 -maxdepth 1 ! -name velmora ! -name Settings.inf -printf '%f\n')
  [ -z "$others" ] || e2e_fail "$round: files left beside the program: $others"
  e2e_wait 10 e2e_no_icon
  xwininfo -root -tree | grep -q '("velmora" "velmora")' && e2e_fail "$round: a window of the program is left"
done

# SIGHUP and SIGINT end it the same way.
for sig in HUP INT; do
  rm -f "$E2E_TMP/app/Settings.inf"
  e2e_start_program
  e2e_wait 20 e2e_tray_icon || e2e_fail "SIG$sig: the icon did not dock in the tray"
  kill "-$sig" "$E2E_PROGRAM_PID"
  e2e_wait_program_end
  code=$?
  [ "$code" -eq 0 ] || e2e_fail "SIG$sig: the program ended with code $code ($(e2e_program_running && echo still running || echo ended)): $(cat "$E2E_LOG")"
  head -c 12 "$E2E_TMP/app/Settings.inf" | grep -q '^\[settings\]' ||
    e2e_fail "SIG$sig: no settings file was written"
done
