#!/usr/bin/env bash
# A portable copy in a folder other users can write (1777, 0777) reads no Settings.inf another
# user planted there and keeps its settings per user; nothing it writes gets group or other
# write, not even under umask 000 over a file left writable by all; an autostart entry that is a
# link is replaced by a file of the user's own; changes that cannot be saved (XDG_CONFIG_HOME
# naming a file, a read-only settings folder) are said once on stderr, naming the path.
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
# The user's own settings file, left writable by all: what Exit writes keeps no such bits.
e2e_settings_lines '[settings]' scheck2=1 >"$E2E_TMP/app/Settings.inf"
chmod 666 "$E2E_TMP/app/Settings.inf"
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

# Settings that cannot be saved leave the old file as it was, and stderr says so once, naming
# the path. Each row: how the settings folder fails, and how the program ends. The program
# folder is shared, so the settings go to the per-user folder.
#   file       XDG_CONFIG_HOME names a file: no folder can be made below it   SIGTERM
#   read-only  the per-user folder read-only (a read-only bind mount)          Exit
rm -rf "$XDG_CONFIG_HOME/autostart" "$XDG_CONFIG_HOME/velmora"
for row in "file TERM" "read-only Exit"; do
  read -r how end <<<"$row"
  : >"$E2E_LOG"
  if [ "$how" = file ]; then
    config="$E2E_TMP/app/Settings.inf"
    (cd "$E2E_TMP/shared-1777" && exec env --default-signal=HUP,INT,TERM XDG_CONFIG_HOME="$config" ./velmora) >>"$E2E_LOG" 2>&1 &
    old="$config"
  else
    config=$XDG_CONFIG_HOME
    mkdir -p "$config/velmora"
    e2e_settings_lines '[settings]' soption8=True >"$config/velmora/Settings.inf"
    # A mount namespace of its own, where the folder is read-only even for root; unshare and
    # sh both exec, so the PID is the program's.
    # shellcheck disable=SC2016  # expanded by the inner shell
    (cd "$E2E_TMP/shared-1777" && exec env --default-signal=HUP,INT,TERM unshare -m --propagation private \
      sh -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"' "$config/velmora" ./velmora) >>"$E2E_LOG" 2>&1 &
    old="$config/velmora/Settings.inf"
  fi
  E2E_PROGRAM_PID=$!
  E2E_PROGRAM_CODE=""
  E2E_PIDS+=("$E2E_PROGRAM_PID")
  cp "$old" "$E2E_TMP/old.inf"
  e2e_wait 20 e2e_tray_icon || e2e_fail "$how: the icon did not dock: $(cat "$E2E_LOG")"
  if [ "$end" = TERM ]; then
    stop_program "$how"
  else
    e2e_wait 20 e2e_window '^ $' || e2e_fail "$how: the settings were not read (no graph)"
    e2e_open_tray_menu 1
    e2e_menu_keys Up Return # Exit
    e2e_wait_program_end || e2e_fail "$how: Exit did not end the program ($(e2e_program_state))"
  fi
  cmp -s "$E2E_TMP/old.inf" "$old" || e2e_fail "$how: the old file was changed"
  expected="velmora: cannot save the settings to $config/velmora/Settings.inf"
  [ "$(grep -c "^$expected" "$E2E_LOG")" -eq 1 ] || e2e_fail "$how: stderr did not say so once: $(cat "$E2E_LOG")"
done
