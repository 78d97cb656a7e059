#!/usr/bin/env bash
# "Exit" from the tray menu writes the whole settings file, byte for byte, from what the program
# read: a hand-made file (capital section name, keys out of order, lower-case and numeric values,
# a greyed check box, a value it refuses, a foreign line) comes back in the program's own form.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_start_tray
e2e_settings_lines '[SETTINGS]' 'soption8 = -1' 'SCHECK1=2' 'scheck3=5' 'soption3=true' \
  'soption1=TRUE' 'remark=kept by hand' 'soption17=1' >"$E2E_TMP/app/Settings.inf"
e2e_start_program
e2e_wait 20 e2e_tray_icon || e2e_fail "the icon did not dock in the tray"
e2e_wait 20 e2e_window '^ $' || e2e_fail "the graph window chosen by the file did not show"

# The right button opens the menu too; the last item is "Exit".
e2e_open_tray_menu 3
e2e_menu_keys Up Return
e2e_wait_program_end || e2e_fail "the program did not end after Exit (code $?)"
# Its lock and socket go with it.
[ -z "$(ls -A "$XDG_RUNTIME_DIR")" ] || e2e_fail "left in the runtime folder after Exit: $(ls -A "$XDG_RUNTIME_DIR")"

e2e_settings_lines '[settings]' scheck1=2 scheck2=0 scheck3=0 soption1=True soption2=False \
  soption3=True soption4=False soption5=False soption6=False soption7=False soption8=True \
  soption9=False soption10=False soption11=False soption12=False soption13=False \
  soption14=False soption15=False soption16=False soption17=True >"$E2E_TMP/expected.inf"
cmp "$E2E_TMP/expected.inf" "$E2E_TMP/app/Settings.inf" ||
  e2e_fail "settings file differs: $(diff <(cat -A "$E2E_TMP/expected.inf") <(cat -A "$E2E_TMP/app/Settings.inf"))"
# Written in place of the old file: nothing else is left beside the program.
others=$(find "$E2E_TMP/app" -mindepth 1 -maxdepth 1 ! -name velmora ! -name Settings.inf -printf '%f\n')
[ -z "$others" ] || e2e_fail "files left beside the program: $others"
