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

test_setup_installs_per_user_and_uninstalls_cleanly() {
  local setup lnk target folder appdata version
  setup=$(ls "$E2E_BUILD"/packages/velmora-*-setup.exe) || fail "no setup in $E2E_BUILD/packages"
  version=$(basename "$setup" | sed 's/^velmora-\(.*\)-setup\.exe$/\1/')
  wine reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /v Velmora /f >/dev/null 2>&1 || true
  # As a user runs it: a downloaded file on drive C.
  cp "$setup" "$WINEPREFIX/drive_c/velmora-setup.exe"
  wine 'C:\velmora-setup.exe' /S >"$E2E_WORK/setup.log" 2>&1 ||
    fail "the setup failed: $(cat "$E2E_WORK/setup.log")"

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

  # Started from the shortcut's target with "start with the system" saved as checked: its
  # settings live in the user's application data, not in the program folder.
  appdata=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
  appdata=${appdata%/}
  mkdir -p "$appdata/Velmora"
  sed 's/^scheck2=0/scheck2=1/' "$GRAPH_FILE" >"$appdata/Velmora/Settings.inf"
  # The user's own Run key too, as the program uses it when the machine's is closed to it.
  wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Velmora /d "\"$target\"" \
    /f >/dev/null 2>&1
  start_app "$folder"
  wait_for_tray setup-start >/dev/null
  # The Run value shows that the saved choice was read from the user's folder (one path for
  # the read and the write of a run).
  [ -n "$(run_key_value)" ] || fail "the program wrote no Run value: it did not read $appdata/Velmora"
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
  [ -z "$(run_key_value)" ] || fail "the machine's Run value is still there"
  ! wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Velmora >/dev/null 2>&1 ||
    fail "the user's Run value is still there"
  ! wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora' >/dev/null 2>&1 ||
    fail "the uninstall entry is still there"
  [ -f "$appdata/Velmora/Settings.inf" ] || fail "the uninstaller took the user's settings"
}
