# shellcheck shell=bash
# The setup program and the portable zip (cpack in the Windows build folder), sourced by
# tests/e2e/run_wine.sh after tests.sh; uses its helpers.

test_portable_zip_holds_the_program_in_one_folder() {
  local zip
  zip=$(ls "$E2E_BUILD"/packages/velmora-*-win64.zip) || fail "no zip in $E2E_BUILD/packages"
  local listed
  listed=$(unzip -Z1 "$zip" | sort)
  local top
  top=$(basename "$zip" .zip)
  # The program, its licence and the user guide (one page and its pictures) beside it.
  echo "$listed" | grep -v "^$top/guide/" >"$E2E_WORK/zip-top"
  [ "$(cat "$E2E_WORK/zip-top")" = "$top/LICENSE.txt"$'\n'"$top/velmora.exe" ] || fail "the zip holds: $listed"
  echo "$listed" | grep -qx "$top/guide/index.html" || fail "no guide/index.html in the zip: $listed"
  local picture
  while read -r picture; do
    echo "$listed" | grep -qx "$top/guide/$picture" || fail "the zip lacks the guide's $picture: $listed"
  done < <(grep -o 'src="screenshots/[^"]*"' "$E2E_ROOT/docs/guide.html" | sed 's/^src="//; s/"$//')
}

UNINST_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'
USER_RUN='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
MACHINE_RUN='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'

# install_silently: runs the setup as a user does (a downloaded file on drive C), silently; its
# exit code goes to SETUP_CODE. Sets INSTALLED (the Unix folder), TARGET (velmora.exe as
# Windows names it) and APPDATA_DIR (the user's Unix application-data folder).
install_silently() {
  local setup local_dir
  setup=$(ls "$E2E_BUILD"/packages/velmora-*-setup.exe) || fail "no setup in $E2E_BUILD/packages"
  cp "$setup" "$WINEPREFIX/drive_c/velmora-setup.exe"
  input "run the setup silently"
  SETUP_CODE=0
  timeout 120 wine 'C:\velmora-setup.exe' /S >"$E2E_WORK/setup.log" 2>&1 || SETUP_CODE=$?
  local_dir=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
  TARGET="$local_dir\\Programs\\Velmora\\velmora.exe"
  INSTALLED=$(winepath -u "$local_dir\\Programs\\Velmora" 2>/dev/null)
  INSTALLED=${INSTALLED%/}
  APPDATA_DIR=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
  APPDATA_DIR=${APPDATA_DIR%/}
}

# uninstall_silently: the uninstaller with /S, run as its own copy elsewhere (what it does by
# itself before it returns at once) so that its real exit code comes back: UNINSTALL_CODE.
uninstall_silently() {
  local copy="$WINEPREFIX/drive_c/uninstaller-copy"
  rm -rf "$copy"
  mkdir -p "$copy"
  cp "$INSTALLED/Uninstall.exe" "$copy/"
  input "run the uninstaller silently"
  UNINSTALL_CODE=0
  timeout 120 wine 'C:\uninstaller-copy\Uninstall.exe' /S "_?=${TARGET%\\*}" \
    >"$E2E_WORK/uninstall.log" 2>&1 || UNINSTALL_CODE=$?
  rm -rf "$copy"
}

# prefix_programs: the PIDs of velmora.exe processes of this test's Wine prefix, however they
# were started (by this script, by the setup).
prefix_programs() {
  local p
  for p in $(pgrep -f 'velmora\.exe' || true); do
    case $(readlink "/proc/$p/exe" 2>/dev/null) in *wine*) ;; *) continue ;; esac
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$p"
  done
}

# wait_programs N: waits (up to 30 s) until N copies of the program run in this prefix.
wait_programs() {
  local n
  for _ in $(seq 1 60); do
    n=$(prefix_programs | wc -l)
    [ "$n" -eq "$1" ] && return 0
    sleep 0.5
  done
  fail "$n copies of the program run, not $1"
}

# reg_value KEY NAME: the data of a value as reg prints it, or nothing.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name { sub(/^[^R]*REG_[A-Z_]+[ \t]+/, ""); print }'
}

test_setup_installs_per_user_and_uninstalls_cleanly() {
  local lnk target folder version size estimated homepage
  version=$(basename "$(ls "$E2E_BUILD"/packages/velmora-*-setup.exe)" | sed 's/^velmora-\(.*\)-setup\.exe$/\1/')
  wine reg delete "$MACHINE_RUN" /v Velmora /f >/dev/null 2>&1 || true
  install_silently
  [ "$SETUP_CODE" -eq 0 ] || fail "the setup failed ($SETUP_CODE): $(cat "$E2E_WORK/setup.log")"

  lnk=$(find "$WINEPREFIX/drive_c/users" -path '*/Start Menu/Programs/Velmora.lnk' | head -n 1)
  [ -n "$lnk" ] || fail "no Start-menu shortcut"
  target=$( (strings -el "$lnk"; strings "$lnk") | grep -i '^[a-z]:\\.*\\velmora\.exe$' | head -n 1)
  [ -n "$target" ] || fail "no program path in the shortcut"
  folder=$(winepath -u "${target%\\*}" 2>/dev/null)
  folder=${folder%/}
  case "$target" in
    *'\AppData\Local\Programs\Velmora\velmora.exe') ;;
    *) fail "not installed in the user's programs folder: $target" ;;
  esac
  [ -f "$folder/velmora.exe" ] || fail "the shortcut's target $target is not there"
  # Printed to the output it was given, no window (a window would keep it running).
  [ "$(timeout 60 wine "$target" --version 2>/dev/null | tr -d '\r')" = "velmora $version" ] ||
    fail "velmora --version says: $(timeout 60 wine "$target" --version 2>&1)"

  # "Apps & features": the size in KiB of what was installed, and the web page when the build
  # names one.
  size=$(du -sk "$folder" | cut -f1)
  estimated=$(reg_value "$UNINST_KEY" EstimatedSize)
  [ -n "$estimated" ] || fail "no EstimatedSize"
  between "$((estimated))" $((size / 2)) $((size * 2)) || fail "EstimatedSize $estimated for $size KiB"
  homepage=$(sed -n 's/^VELMORA_HOMEPAGE:[A-Z]*=//p' "$E2E_BUILD/CMakeCache.txt")
  [ "$(reg_value "$UNINST_KEY" URLInfoAbout)" = "$homepage" ] ||
    fail "URLInfoAbout is '$(reg_value "$UNINST_KEY" URLInfoAbout)', the build's web page '$homepage'"

  # Started from the shortcut's target with "start with the system" saved as checked: its
  # settings live in the user's application data, not in the program folder.
  mkdir -p "$APPDATA_DIR/Velmora"
  sed 's/^scheck2=0/scheck2=1/' "$GRAPH_FILE" >"$APPDATA_DIR/Velmora/Settings.inf"
  start_app "$folder"
  wait_for_tray setup-start >/dev/null
  # The Run value shows that the saved choice was read from the user's folder (one path for
  # the read and the write of a run). Installed for this user, the program registers in the
  # user's own key, though the machine's could be written here.
  [ "$(reg_value "$USER_RUN" Velmora)" = "\"$target\"" ] ||
    fail "the user's Run value is '$(reg_value "$USER_RUN" Velmora)': it did not read $APPDATA_DIR/Velmora"
  [ -z "$(run_key_value)" ] || fail "the machine's Run value names a user's copy: $(run_key_value)"
  kill "$APP_PID" 2>/dev/null
  wait_app_exit 30
  [ ! -e "$folder/Settings.inf" ] || fail "the installed program keeps its settings beside itself"

  # The silent uninstaller copies itself away and returns at once: wait for its work.
  wine "$folder/Uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
  for _ in $(seq 1 120); do
    [ ! -e "$folder" ] && break
    sleep 0.5
  done
  [ ! -e "$folder" ] || fail "the program folder is still there: $(ls "$folder")"
  [ ! -e "$lnk" ] || fail "the Start-menu shortcut is still there"
  [ -z "$(reg_value "$USER_RUN" Velmora)" ] || fail "the user's Run value is still there"
  ! wine reg query "$UNINST_KEY" >/dev/null 2>&1 || fail "the uninstall entry is still there"
  [ -f "$APPDATA_DIR/Velmora/Settings.inf" ] || fail "the uninstaller took the user's settings"
}

# An upgrade over the running program: the setup ends it as "Exit" does (its settings written),
# puts the new exe in place and starts it again: one copy runs afterwards, as before.
test_setup_over_a_running_copy_replaces_it_and_starts_it_again() {
  local size settings
  install_silently
  [ "$SETUP_CODE" -eq 0 ] || fail "the setup failed ($SETUP_CODE)"
  settings="$APPDATA_DIR/Velmora/Settings.inf"
  mkdir -p "$APPDATA_DIR/Velmora"
  cp "$GRAPH_FILE" "$settings"
  touch -d '2001-01-01' "$settings"
  # The older version: the same program with bytes of its own at the end (it still runs).
  size=$(stat -c %s "$INSTALLED/velmora.exe")
  printf 'an older version' >>"$INSTALLED/velmora.exe"
  start_app "$INSTALLED"
  wait_for_tray upgrade-start >/dev/null

  install_silently
  [ "$SETUP_CODE" -eq 0 ] || fail "the setup over the running copy failed ($SETUP_CODE): $(cat "$E2E_WORK/setup.log")"
  wait_app_exit 30
  [ "$APP_CODE" -eq 0 ] || fail "the old copy ended with code $APP_CODE"
  [ "$(stat -c %s "$INSTALLED/velmora.exe")" -eq "$size" ] || fail "the old exe is still in place"
  [ "$(stat -c %Y "$settings")" -gt "$(date -d '2002-01-01' +%s)" ] ||
    fail "the old copy did not end as Exit does: its settings were not written"
  cmp -s "$settings" "$GRAPH_FILE" || fail "the settings changed: $(cat -A "$settings")"
  wait_programs 1
  forget_app
  wait_for_tray upgrade-restarted >/dev/null
  [ "$(tray_icon_count "$E2E_SHOTS/upgrade-restarted.png")" -eq 1 ] || fail "not one icon after the upgrade"

  # Not running before: not started by the setup.
  uninstall_silently
  [ "$UNINSTALL_CODE" -eq 0 ] || fail "the uninstaller failed ($UNINSTALL_CODE)"
  wait_programs 0
  install_silently
  [ "$SETUP_CODE" -eq 0 ] || fail "the setup failed ($SETUP_CODE)"
  sleep 2
  [ "$(prefix_programs | wc -l)" -eq 0 ] || fail "the setup started a program that was not running"
  uninstall_silently
}

# The uninstaller ends the running program first; one that will not end leaves everything as
# it was, with a non-zero exit code, and never an orphan.
test_uninstall_while_the_program_runs_ends_it_first() {
  local pid
  install_silently
  [ "$SETUP_CODE" -eq 0 ] || fail "the setup failed ($SETUP_CODE)"
  start_app "$INSTALLED"
  wait_for_tray uninstall-running >/dev/null

  # Stopped, it cannot answer: the silent uninstaller gives up and changes nothing.
  pid=$(prefix_programs | head -n 1)
  [ -n "$pid" ] || fail "no program process found"
  kill -STOP "$pid"
  uninstall_silently
  kill -CONT "$pid"
  [ "$UNINSTALL_CODE" -ne 0 ] || fail "the uninstaller reported success with the program still running"
  sleep 2  # the request it finds now was given up on
  must_run "after an uninstall that could not end it"
  { [ -f "$INSTALLED/velmora.exe" ] && [ -f "$INSTALLED/Uninstall.exe" ]; } ||
    fail "half uninstalled: $(ls "$INSTALLED")"
  wine reg query "$UNINST_KEY" >/dev/null 2>&1 || fail "the uninstall entry went"

  uninstall_silently
  [ "$UNINSTALL_CODE" -eq 0 ] || fail "the uninstaller failed ($UNINSTALL_CODE): $(cat "$E2E_WORK/uninstall.log")"
  wait_app_exit 30
  [ "$APP_CODE" -eq 0 ] || fail "the program ended with code $APP_CODE"
  [ "$(prefix_programs | wc -l)" -eq 0 ] || fail "a program is left: $(prefix_programs)"
  [ ! -e "$INSTALLED" ] || fail "the program folder is still there: $(ls "$INSTALLED")"
  ! wine reg query "$UNINST_KEY" >/dev/null 2>&1 || fail "the uninstall entry is still there"
}

# Only the Run values naming the installed copy go, quoted or bare, in either key; a portable
# copy's keeps its autostart.
test_uninstall_keeps_the_run_values_of_other_copies() {
  local other='"C:\Tools\Velmora\velmora.exe"' round machine user
  for round in machine-other user-other; do
    install_silently
    [ "$SETUP_CODE" -eq 0 ] || fail "the setup failed ($SETUP_CODE)"
    if [ "$round" = machine-other ]; then machine=$other user=$TARGET; else machine="\"$TARGET\"" user=$other; fi
    wine reg add "$MACHINE_RUN" /v Velmora /d "$machine" /f >/dev/null 2>&1
    wine reg add "$USER_RUN" /v Velmora /d "$user" /f >/dev/null 2>&1
    uninstall_silently
    [ "$UNINSTALL_CODE" -eq 0 ] || fail "$round: the uninstaller failed ($UNINSTALL_CODE)"
    if [ "$round" = machine-other ]; then
      [ "$(reg_value "$MACHINE_RUN" Velmora)" = "$other" ] || fail "$round: the portable copy's machine value went"
      [ -z "$(reg_value "$USER_RUN" Velmora)" ] || fail "$round: the installed copy's bare user value stayed"
    else
      [ -z "$(reg_value "$MACHINE_RUN" Velmora)" ] || fail "$round: the installed copy's machine value stayed"
      [ "$(reg_value "$USER_RUN" Velmora)" = "$other" ] || fail "$round: the portable copy's user value went"
    fi
    wine reg delete "$MACHINE_RUN" /v Velmora /f >/dev/null 2>&1 || true
    wine reg delete "$USER_RUN" /v Velmora /f >/dev/null 2>&1 || true
  done
}

# The uninstaller's second page: both entries readable in full, no sideways scrolling.
test_uninstaller_components_page_shows_both_entries_in_full() {
  local out shot
  install_silently
  [ "$SETUP_CODE" -eq 0 ] || fail "the setup failed ($SETUP_CODE)"
  input "start the uninstaller"
  wine "$INSTALLED/Uninstall.exe" >/dev/null 2>&1 &
  for _ in $(seq 1 60); do
    shot=$(shot uninstall-confirm)
    no_windows "$shot" || break
    sleep 0.5
  done
  no_windows "$shot" && fail "no uninstaller window"
  sleep 1
  input "key Return (Next)"
  xdotool key Return
  out=""
  for _ in $(seq 1 40); do
    if out=$(wine "$E2E_BUILD/tests/win32/setup_pages.exe" 2>/dev/null | tr -d '\r'); then break; fi
    out=""
    sleep 0.5
  done
  shot uninstall-components >/dev/null
  [ -n "$out" ] || fail "no components page (see $E2E_SHOTS/uninstall-components.png)"
  echo "$out"
  [ "$out" = "fits Velmora (program, shortcut, start with the system)"$'\n'"fits Your settings (Settings.inf)"$'\n'"hscroll no" ] ||
    fail "the components page shows: $out"
  input "key Escape (Cancel)"
  xdotool key Escape
  sleep 2
  [ -f "$INSTALLED/velmora.exe" ] || fail "cancelled, yet the program went"
  uninstall_silently
}

# wait_texts PATTERN NAME: waits until a visible window or control of this prefix shows text
# matching PATTERN (kept in TEXTS), then takes the screenshot NAME.
wait_texts() {
  for _ in $(seq 1 60); do
    TEXTS=$(wine "$E2E_BUILD/tests/win32/setup_pages.exe" texts 2>/dev/null | tr -d '\r')
    if grep -q "$1" <<<"$TEXTS"; then
      shot "$2" >/dev/null
      return 0
    fi
    sleep 0.5
  done
  shot "$2" >/dev/null
  fail "no '$1' on screen (see $E2E_SHOTS/$2.png); texts: $TEXTS"
}

# The uninstaller run by hand while the program will not answer says so and offers to retry or
# cancel: Cancel leaves everything as it was; Retry, once the program answers, ends it and
# finishes the work.
test_uninstall_by_hand_asks_when_the_program_will_not_end() {
  local pid answer
  install_silently
  [ "$SETUP_CODE" -eq 0 ] || fail "the setup failed ($SETUP_CODE)"
  start_app "$INSTALLED"
  wait_for_tray ask-start >/dev/null
  pid=$(prefix_programs | head -n 1)
  [ -n "$pid" ] || fail "no program process found"
  for answer in Cancel Retry; do
    kill -STOP "$pid"
    input "start the uninstaller ($answer)"
    wine "$INSTALLED/Uninstall.exe" >/dev/null 2>&1 &
    wait_texts 'will be uninstalled from the following folder' "ask-$answer-confirm"
    input "key Return (Next)"
    xdotool key Return
    wait_texts 'Select components to uninstall' "ask-$answer-components"
    input "key Return (Uninstall)"
    xdotool key Return
    wait_texts 'is still running and did not end' "ask-$answer-question"
    if [ "$answer" = Cancel ]; then
      input "key Escape (Cancel)"
      xdotool key Escape
      kill -CONT "$pid"
      wait_texts 'Uninstall was not completed successfully' "ask-$answer-aborted"
      input "key Return (Close)"
      xdotool key Return
      # The request it finds now, too late, is not acted upon: the user cancelled.
      sleep 2
      must_run "after a cancelled uninstall"
      { [ -f "$INSTALLED/velmora.exe" ] && [ -f "$INSTALLED/Uninstall.exe" ]; } ||
        fail "half uninstalled: $(ls "$INSTALLED")"
      wine reg query "$UNINST_KEY" >/dev/null 2>&1 || fail "the uninstall entry went"
    else
      kill -CONT "$pid"
      input "key Return (Retry)"
      xdotool key Return
      wait_app_exit 30
      [ "$APP_CODE" -eq 0 ] || fail "the program ended with code $APP_CODE"
      wait_texts 'Completed' "ask-$answer-done"
      input "key Return (Close)"
      xdotool key Return
      for _ in $(seq 1 60); do
        [ ! -e "$INSTALLED" ] && break
        sleep 0.5
      done
      [ ! -e "$INSTALLED" ] || fail "the program folder is still there: $(ls "$INSTALLED")"
    fi
  done
}
