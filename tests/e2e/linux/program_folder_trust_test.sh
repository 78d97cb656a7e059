#!/usr/bin/env bash
# A portable copy in a folder other users can write (1777, 0777) reads no Settings.inf another
# user planted there and keeps its settings per user; nothing it writes gets group or other
# write; an autostart entry that is a link is replaced by a file of the user's own; changes that
# cannot be saved are said on stderr, naming the path.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_start_tray
stranger=65534  # another user's uid: only the owner of the planted file

stop_program() {
  kill -TERM "$E2E_PROGRAM_PID"
  e2e_wait_program_end || e2e_fail "$1: the program did not end after SIGTERM ($(e2e_program_state))"
}
mode_of() { stat -c %a "$1"; }

for mode in 1777 0777; do
  shared="$E2E_TMP/shared-$mode"
  mkdir -p "$shared"
  chmod "$mode" "$shared"
  cp "$E2E_TMP/app/velmora" "$shared/velmora"
  # Another user's file: the graph and autostart into this folder.
  e2e_settings_lines '[settings]' scheck2=1 soption8=True >"$shared/Settings.inf"
  chown "$stranger:$stranger" "$shared/Settings.inf"
  chmod 666 "$shared/Settings.inf"
  cp "$shared/Settings.inf" "$E2E_TMP/planted.inf"
  rm -rf "$XDG_CONFIG_HOME/velmora" "$XDG_CONFIG_HOME/autostart"
  (cd "$shared" && exec env --default-signal=HUP,INT,TERM ./velmora) >>"$E2E_LOG" 2>&1 &
  E2E_PROGRAM_PID=$!
  E2E_PROGRAM_CODE=""
  E2E_PIDS+=("$E2E_PROGRAM_PID")
  e2e_wait 20 e2e_tray_icon || e2e_fail "$mode: the icon did not dock: $(cat "$E2E_LOG")"
  e2e_window '^ $' >/dev/null && e2e_fail "$mode: the planted settings were read (the graph shows)"
  [ ! -e "$XDG_CONFIG_HOME/autostart/velmora.desktop" ] ||
    e2e_fail "$mode: the planted settings wrote an autostart entry: $(cat "$XDG_CONFIG_HOME/autostart/velmora.desktop")"
  stop_program "$mode"
  cmp -s "$E2E_TMP/planted.inf" "$shared/Settings.inf" || e2e_fail "$mode: the other user's file was changed"
  own="$XDG_CONFIG_HOME/velmora/Settings.inf"
  head -c 12 "$own" 2>/dev/null | grep -q '^\[settings\]' || e2e_fail "$mode: no settings saved in the user's folder"
  [ "$(mode_of "$own")" = 644 ] || e2e_fail "$mode: the user's settings file has mode $(mode_of "$own")"
done

# The autostart entry a link to a file anybody may write: the user's own file takes its place.
rm -rf "$XDG_CONFIG_HOME/autostart" "$XDG_CONFIG_HOME/velmora"
mkdir -p "$XDG_CONFIG_HOME/autostart"
printf 'theirs\n' >"$E2E_TMP/anybody.desktop"
chmod 666 "$E2E_TMP/anybody.desktop"
ln -s "$E2E_TMP/anybody.desktop" "$XDG_CONFIG_HOME/autostart/velmora.desktop"
e2e_settings_lines '[settings]' scheck2=1 >"$E2E_TMP/app/Settings.inf"
umask 000
e2e_start_program
umask 022
e2e_wait 20 e2e_tray_icon || e2e_fail "autostart link: the icon did not dock: $(cat "$E2E_LOG")"
entry="$XDG_CONFIG_HOME/autostart/velmora.desktop"
e2e_wait 10 test -f "$entry" -a ! -L "$entry" || e2e_fail "autostart link: the entry is still a link"
[ "$(mode_of "$entry")" = 644 ] || e2e_fail "autostart link: the entry has mode $(mode_of "$entry") under umask 000"
grep -q '^Exec=' "$entry" || e2e_fail "autostart link: the entry is not the program's: $(cat "$entry")"
[ "$(cat "$E2E_TMP/anybody.desktop")" = theirs ] || e2e_fail "autostart link: the linked file was written"
stop_program "autostart link"
[ "$(mode_of "$E2E_TMP/app/Settings.inf")" = 644 ] ||
  e2e_fail "umask 000: the settings file has mode $(mode_of "$E2E_TMP/app/Settings.inf")"

# Settings that cannot be saved (XDG_CONFIG_HOME names a file, the program folder is shared):
# the old file stays, and stderr names the path.
rm -rf "$XDG_CONFIG_HOME/autostart"
: >"$E2E_LOG"
(cd "$E2E_TMP/shared-1777" && exec env --default-signal=HUP,INT,TERM XDG_CONFIG_HOME="$E2E_TMP/app/Settings.inf" ./velmora) >>"$E2E_LOG" 2>&1 &
E2E_PROGRAM_PID=$!
E2E_PROGRAM_CODE=""
E2E_PIDS+=("$E2E_PROGRAM_PID")
e2e_wait 20 e2e_tray_icon || e2e_fail "unsaved: the icon did not dock: $(cat "$E2E_LOG")"
stop_program "unsaved"
expected="velmora: cannot save the settings to $E2E_TMP/app/Settings.inf/velmora/Settings.inf"
[ "$(grep -c "^$expected" "$E2E_LOG")" -eq 1 ] || e2e_fail "unsaved: stderr did not say so once: $(cat "$E2E_LOG")"
