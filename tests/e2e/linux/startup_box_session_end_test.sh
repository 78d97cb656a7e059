#!/usr/bin/env bash
# No box holds up the end of the session: SIGTERM while a message box of the start is open
# (autostart could not be set; the counter source cannot be read; it is a pipe, which must not
# hold the start up in open) closes the boxes, and the program saves what "Exit" saves and ends
# with code 0.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_start_tray

# The program's message boxes are titled with its name.
e2e_box() { e2e_window '^Velmora$'; }

for row in autostart reading pipe; do
  rm -rf "$XDG_CONFIG_HOME/autostart" "$E2E_TMP/stat"
  unset E2E_STAT
  if [ "$row" = autostart ]; then
    # No entry can be made below a regular file, whoever runs the test.
    touch "$XDG_CONFIG_HOME/autostart"
    e2e_settings_lines '[settings]' scheck2=1 soption8=True >"$E2E_TMP/app/Settings.inf"
  else
    if [ "$row" = reading ]; then
      # A counter source that reads but holds no counters.
      printf 'nothing to see\n' >"$E2E_TMP/stat"
    else
      mkfifo "$E2E_TMP/stat"  # and nobody ever writes to it
    fi
    E2E_STAT="$E2E_TMP/stat"
    e2e_settings_lines '[settings]' soption8=True >"$E2E_TMP/app/Settings.inf"
  fi
  e2e_start_program
  e2e_wait 20 e2e_box || e2e_fail "$row: no message box showed at the start: $(cat "$E2E_LOG")"
  kill -TERM "$E2E_PROGRAM_PID"
  e2e_wait_program_end
  code=$?
  [ "$code" -eq 0 ] || e2e_fail "$row: after SIGTERM with the box open the program ended with code $code ($(e2e_program_state)): $(cat "$E2E_LOG")"
  settings=$(tr -d '\r' <"$E2E_TMP/app/Settings.inf")
  { grep -qx 'soption8=True' <<<"$settings" && grep -qx 'scheck2=0' <<<"$settings"; } ||
    e2e_fail "$row: the settings were not saved as Exit saves them: $settings"
done
