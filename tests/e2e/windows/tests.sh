# shellcheck shell=bash
# End-to-end tests of velmora.exe under Wine, one function each (test_*), run by
# tests/e2e/run_wine.sh in a subshell with lib.sh loaded. A test prints why it failed and
# exits non-zero; screenshots stay in $E2E_SHOTS.

GRAPH_FILE="$E2E_ROOT/tests/fixtures/controller/graph_chosen.inf"

# The file as written after a first run without one: every control at its design value.
design_file() {
  printf '[settings]\r\nscheck1=1\r\nscheck2=0\r\nscheck3=0\r\n'
  local n value
  for n in $(seq 1 17); do
    case $n in 2 | 4 | 14) value=True ;; *) value=False ;; esac
    printf 'soption%d=%s\r\n' "$n" "$value"
  done
}

test_graph_window_and_tray_icon_from_the_settings_file() {
  local dir at file box
  dir=$(new_app e2e-graph "$GRAPH_FILE")
  start_app "$dir"
  at=$(wait_for_tray graph-start)
  # The graph picture: black, 241 x 65 pixels less its 2-pixel border, clipped by the client
  # area of 239 x 65; "Upper Center" puts it at the top, centred. Its label comes with the
  # first reading.
  poll 20 graph-window graph_drawn || fail "no graph picture with its label: '$POLL_OUT'"
  file="$E2E_SHOTS/graph-window.png"
  read -r -a box <<<"$POLL_OUT"
  set -- "${box[@]}"
  echo "graph picture: ${1}x${2} at $3,$4"
  between "$1" 232 240 || fail "graph picture ${1} pixels wide"
  between "$2" 58 64 || fail "graph picture ${2} pixels high"
  local centre=$(( $3 + $1 / 2 ))
  between "$centre" 508 516 || fail "not centred: middle at $centre"
  [ "$4" -le 40 ] || fail "not at the top: $4"
  # The white label over it ("N%"), and the graph line.
  [ "$(color_count "$file" 'rgb(255,255,255)' "${1}x${2}+$3+$4")" -gt 20 ] ||
    fail "no white label or graph line in the picture"
  exit_via_menu "${at% *}" "${at#* }"
}

# graph_drawn FILE: the box of the black graph picture below the caption once white shows in it.
graph_drawn() {
  local box
  box=$(color_box "$1" 'rgb(0,0,0)' "${SCREEN_W}x200+0+18")
  echo "$box"
  [ -n "$box" ] || return 1
  read -r -a box <<<"$box"
  [ "$(color_count "$1" 'rgb(255,255,255)' "${box[0]}x${box[1]}+${box[2]}+${box[3]}")" -gt 20 ]
}

test_exit_writes_the_settings_file_byte_for_byte() {
  local dir at
  dir=$(new_app e2e-exit "$GRAPH_FILE")
  start_app "$dir"
  at=$(wait_for_tray exit-start)
  exit_via_menu "${at% *}" "${at#* }"
  cmp "$dir/Settings.inf" "$GRAPH_FILE" || fail "Settings.inf differs from what was read"
  local left
  left=$(cd "$dir" && printf '%s ' .[!.]* * | sed 's/\.\[!\.\]\* //')
  [ "$left" = "Settings.inf velmora.exe " ] || fail "left in the folder: $left"
  wait_for_no_tray exit-after
}

test_first_start_without_a_file_writes_the_design_values() {
  local dir at file
  dir=$(new_app e2e-first)
  start_app "$dir"
  at=$(wait_for_tray first-start)
  # No display mode is chosen: no meter window, only the icon (a window chosen by the settings
  # shows before the icon is added).
  file="$E2E_SHOTS/first-start.png"
  no_windows "$file" || fail "a window is showing: $(windows_box "$file")"
  exit_via_menu "${at% *}" "${at#* }"
  design_file >"$E2E_WORK/design.inf"
  cmp "$dir/Settings.inf" "$E2E_WORK/design.inf" || fail "Settings.inf is not the design values"
}

test_start_with_system_writes_the_run_value() {
  local dir at value
  wine reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /v Velmora /f >/dev/null 2>&1 || true
  dir=$(new_app e2e-autostart)
  sed 's/^scheck2=0/scheck2=1/' "$GRAPH_FILE" >"$dir/Settings.inf"
  start_app "$dir"
  at=$(wait_for_tray autostart-start)
  value=$(run_key_value)
  [ "$value" = '"C:\e2e-autostart\velmora.exe"' ] || fail "Run value: '$value'"
  exit_via_menu "${at% *}" "${at#* }"
  grep -q $'^scheck2=1\r$' "$dir/Settings.inf" || fail "scheck2 not kept"

  # A saved clear box removes nothing at start.
  sed -i 's/^scheck2=1/scheck2=0/' "$dir/Settings.inf"
  start_app "$dir"
  at=$(wait_for_tray autostart-clear)
  [ "$(run_key_value)" = '"C:\e2e-autostart\velmora.exe"' ] || fail "the value went at a start"
  exit_via_menu "${at% *}" "${at#* }"
  wine reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /v Velmora /f >/dev/null 2>&1
}

test_taskbar_created_brings_the_icon_back() {
  local dir at
  dir=$(new_app e2e-taskbar)
  start_app "$dir"
  wait_for_tray taskbar-start >/dev/null
  # What a restarted shell does: it has lost every icon, then tells every window it is back.
  wine "$E2E_BUILD/tests/win32/broadcast_taskbar_created.exe" /forget || fail "helper failed (forget)"
  wait_for_no_tray taskbar-lost 10
  wine "$E2E_BUILD/tests/win32/broadcast_taskbar_created.exe" || fail "helper failed (broadcast)"
  at=$(wait_for_tray taskbar-back 15)
  exit_via_menu "${at% *}" "${at#* }"
}

test_each_display_mode_shows_its_window_at_the_top() {
  local dir at box n
  dir=$(new_app e2e-modes)
  start_app "$dir"
  at=$(wait_for_tray modes-start)
  # The five items of the "Show" submenu, and the client size of the window each one shows.
  local names=(big-bar little-bar graph little-bar-with-graph number)
  local widths=(945 960 3585 4545 585) heights=(5025 945 975 945 225)
  for n in 0 1 2 3 4; do
    # The submenu opens on its first item; the last two are nearer from the end.
    local keys=(Down Right)
    case $n in
      1) keys+=(Down) ;;
      2) keys+=(Down Down) ;;
      3) keys+=(Up Up) ;;
      4) keys+=(Up) ;;
    esac
    tray_menu "${at% *}" "${at#* }" "${keys[@]}" Return
    local cw ch
    cw=$(px "${widths[$n]}")
    ch=$(px "${heights[$n]}")
    # The window of the mode, once its outer size is the client area plus a frame.
    WANT_W=$cw WANT_H=$ch poll 20 "mode-${names[$n]}" window_around ||
      fail "${names[$n]}: no window for a client area of ${cw}x${ch}; seen: '$POLL_OUT'"
    read -r -a box <<<"$POLL_OUT"
    set -- "${box[@]}"
    echo "${names[$n]}: window ${1}x${2} at $3,$4 for a client area of ${cw}x${ch}"
    # Outer size: the client area plus a tool window's frame and small caption.
    between $(( $1 - cw )) 2 12 || fail "${names[$n]}: width $1"
    between $(( $2 - ch )) 10 32 || fail "${names[$n]}: height $2"
    [ "$4" -le 1 ] || fail "${names[$n]}: top at $4"
    local centre=$(( $3 + $1 / 2 ))
    between "$centre" 508 516 || fail "${names[$n]}: middle at $centre"
  done
  exit_via_menu "${at% *}" "${at#* }"
  grep -q $'^soption10=True\r$' "$dir/Settings.inf" || fail "the last mode was not saved"
}

# window_around FILE: the box of the windows; true once it is a frame around a client area of
# WANT_W x WANT_H (a tool window's frame and small caption; any height when WANT_H is empty).
window_around() {
  local box
  box=$(windows_box "$1")
  echo "$box"
  [ -n "$box" ] || return 1
  read -r -a box <<<"$box"
  between $((box[0] - ${WANT_W:?})) 2 12 && { [ -z "$WANT_H" ] || between $((box[1] - WANT_H)) 10 32; }
}

about_shown() { [ "$(color_count "$1" 'rgb(192,192,192)')" -gt 200 ]; }
about_gone() { [ "$(color_count "$1" 'rgb(192,192,192)')" -lt 50 ]; }

test_settings_and_about_windows_open_from_the_menu_and_close() {
  local dir at box
  dir=$(new_app e2e-windows)
  start_app "$dir"
  at=$(wait_for_tray windows-start)

  # "Settings": the window with its frames and the decorative picture, centred.
  tray_menu "${at% *}" "${at#* }" Up Up Up Return
  WANT_W=$(px 5460) WANT_H="" poll 20 settings-window window_around ||
    fail "no settings window of $(px 5460) pixels wide; seen: '$POLL_OUT'"
  read -r -a box <<<"$POLL_OUT"
  set -- "${box[@]}"
  echo "settings window: ${1}x${2} at $3,$4"
  local centre=$(( $3 + $1 / 2 ))
  between "$centre" 508 516 || fail "settings window not centred: $centre"
  # Its close box hides it; the program goes on.
  input "click the close box at $(( $3 + $1 - 10 )),$(( $4 + 10 ))"
  xdotool mousemove $(( $3 + $1 - 10 )) $(( $4 + 10 )) click 1
  poll 10 settings-closed no_windows || fail "the settings window is still there"

  # "About": the program icon's grey diamond appears; Esc presses OK and closes it.
  tray_menu "${at% *}" "${at#* }" Up Up Return
  poll 20 about-window about_shown || fail "no program icon in the about window"
  # It floats on top, and showing it from the menu gives it the keyboard: Esc works at once.
  input "key Escape"
  xdotool key Escape
  poll 10 about-closed about_gone || fail "the about window stayed"
  exit_via_menu "${at% *}" "${at#* }"
}

# At logon Windows runs each Run value as a command line. A bare path with a blank would run
# C:\e2e space\Vel.exe (a decoy here) before C:\e2e space\Vel mora\velmora.exe; the quoted
# value runs the program. wineboot runs the Run values as a logon does.
test_logon_from_a_folder_with_a_blank_runs_the_program_not_a_decoy() {
  local dir parent at
  parent="$WINEPREFIX/drive_c/e2e space"
  dir=$(new_app 'e2e space/Vel mora')
  cp "$E2E_BUILD/tests/win32/decoy.exe" "$parent/Vel.exe"
  local key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
  # The value an earlier version wrote: the decoy runs (so this test can see the fault).
  wine reg add "$key" /v Velmora /d 'C:\e2e space\Vel mora\velmora.exe' /f >/dev/null 2>&1
  wine wineboot >/dev/null 2>&1
  for _ in $(seq 1 60); do [ -e "$parent/decoy-ran.txt" ] && break; sleep 0.5; done
  [ -e "$parent/decoy-ran.txt" ] || fail "the bare value did not reach the decoy: the test cannot see the fault"
  rm -f "$parent/decoy-ran.txt"

  # The ticked box rewrites the value quoted at start.
  sed 's/^scheck2=0/scheck2=1/' "$GRAPH_FILE" >"$dir/Settings.inf"
  start_app "$dir"
  at=$(wait_for_tray blank-start)
  [ "$(run_key_value)" = '"C:\e2e space\Vel mora\velmora.exe"' ] || fail "Run value: '$(run_key_value)'"
  exit_via_menu "${at% *}" "${at#* }"

  # The logon: the program itself starts, the decoy does not.
  forget_app
  wine wineboot >/dev/null 2>&1
  at=$(wait_for_tray blank-logon)
  [ ! -e "$parent/decoy-ran.txt" ] || fail "the decoy ran at logon"
  tray_menu "${at% *}" "${at#* }" Up Return
  wait_for_no_tray blank-logon-exit 30
  wine reg delete "$key" /v Velmora /f >/dev/null 2>&1
}

# "Settings" from the tray menu shows a minimised settings window restored.
test_settings_from_the_menu_restores_a_minimised_window() {
  local dir at file box
  dir=$(new_app e2e-minimised)
  start_app "$dir"
  at=$(wait_for_tray minimised-start)
  tray_menu "${at% *}" "${at#* }" Up Up Up Return
  for _ in $(seq 1 20); do
    file=$(shot minimised-shown)
    box=$(windows_box "$file")
    [ -n "$box" ] && [ "${box%% *}" -gt "$(px 5000)" ] && break
    sleep 0.5
  done
  [ "${box%% *}" -gt "$(px 5000)" ] || fail "no settings window: $box"
  # Minimised with the title bar's minimise button (left of the greyed maximise button).
  # shellcheck disable=SC2086  # "W H X Y" split into $1..$4
  set -- $box
  xdotool mousemove $(( $3 + $1 - 48 )) $(( $4 + 11 )) click 1
  for _ in $(seq 1 20); do
    box=$(windows_box "$(shot minimised-gone)")
    [ -z "$box" ] || [ "${box%% *}" -lt "$(px 5000)" ] && break
    sleep 0.5
  done
  [ -z "$box" ] || [ "${box%% *}" -lt "$(px 5000)" ] || fail "not minimised: $box"
  tray_menu "${at% *}" "${at#* }" Up Up Up Return
  for _ in $(seq 1 20); do
    box=$(windows_box "$(shot minimised-restored)")
    [ -n "$box" ] && [ "${box%% *}" -gt "$(px 5000)" ] && break
    sleep 0.5
  done
  [ "${box%% *}" -gt "$(px 5000)" ] || fail "the settings window stayed minimised: $box"
  exit_via_menu "${at% *}" "${at#* }"
}


# Logoff or shutdown (wineboot sends the end-session messages as the system does): a setting
# changed in the running program reaches the file, as at "Exit", and the next start reads it.
test_end_of_session_saves_what_exit_saves() {
  local dir at
  dir=$(new_app e2e-session "$GRAPH_FILE")
  start_app "$dir"
  at=$(wait_for_tray session-start)
  # The file says graph; "Show" > "Number" (the last item) from the tray menu says number.
  tray_menu "${at% *}" "${at#* }" Down Right Up Return
  WANT_W=$(px 585) WANT_H=$(px 225) poll 20 session-number window_around ||
    fail "no number window after the menu; seen: '$POLL_OUT'"
  input "wineboot --end-session --shutdown"
  wine wineboot --end-session --shutdown >/dev/null 2>&1 || fail "wineboot failed"
  wait_app_exit 30
  [ "$APP_CODE" -eq 0 ] || fail "exit code $APP_CODE"
  sed -e 's/^soption8=True/soption8=False/' -e 's/^soption10=False/soption10=True/' \
    "$GRAPH_FILE" >"$E2E_WORK/session.inf"
  cmp "$dir/Settings.inf" "$E2E_WORK/session.inf" ||
    fail "Settings.inf does not hold the change: $(diff <(tr -d '\r' <"$E2E_WORK/session.inf") <(tr -d '\r' <"$dir/Settings.inf"))"
  local left
  left=$(cd "$dir" && printf '%s ' .[!.]* * | sed 's/\.\[!\.\]\* //')
  [ "$left" = "Settings.inf velmora.exe " ] || fail "left in the folder: $left"

  # The end of the session may take Wine's desktop with it: the next start brings it back and
  # shows the number window the file now names.
  start_app "$dir"
  at=$(wait_for_tray session-again)
  WANT_W=$(px 585) WANT_H=$(px 225) poll 20 session-again-number window_around ||
    fail "the next start does not show the number window; seen: '$POLL_OUT'"
  exit_via_menu "${at% *}" "${at#* }"
}

ACTIVE_CAPTION='rgb(50,150,250)'

# settings_forward FILE: the box of the windows, true once it is the settings window (alone) and
# the active window (its caption in the active colour).
settings_forward() {
  local out box
  out=$(WANT_W=$(px 5460) WANT_H="" window_around "$1")
  local found=$?
  echo "$out"
  [ "$found" -eq 0 ] || return 1
  read -r -a box <<<"$out"
  [ "$(color_count "$1" "$ACTIVE_CAPTION" "$((box[0] - 60))x14+$((box[2] + 30))+$((box[3] + 4))")" \
    -gt 100 ]
}

# later_start DIR NAME [ARGS...]: velmora.exe run again from DIR while the first runs; its exit
# code goes to LATER_CODE, its output to $E2E_WORK/NAME.log (the guard only stops a hang).
later_start() {
  local dir=$1 name=$2
  shift 2
  input "start velmora.exe $* again ($name)"
  LATER_CODE=0
  (cd "$dir" && exec timeout 60 wine ./velmora.exe "$@") >"$E2E_WORK/$name.log" 2>&1 ||
    LATER_CODE=$?
}

# The command line: --help and -h print the usage on stdout, anything else an error line and the
# usage on stderr with code 2; none of them shows a window or reads or writes the settings.
test_the_command_line_answers_without_a_window() {
  local dir option code
  dir=$(new_app e2e-options)
  for option in --help -h --bogus "--help --version"; do
    input "velmora.exe $option"
    code=0
    # shellcheck disable=SC2086  # the last case is two words
    (cd "$dir" && exec timeout 60 wine ./velmora.exe $option) >"$E2E_WORK/options.out" \
      2>"$E2E_WORK/options.err" || code=$?
    tr -d '\r' <"$E2E_WORK/options.out" >"$E2E_WORK/options.out.txt"
    # Wine's own complaints may share stderr: the program's lines start with its name or the usage.
    tr -d '\r' <"$E2E_WORK/options.err" | grep -E '^(velmora: |Usage: |  |Autostart|Settings)' \
      >"$E2E_WORK/options.err.txt" || true
    case $option in
      --help | -h)
        [ "$code" -eq 0 ] || fail "$option ended with code $code: $(cat "$E2E_WORK/options.err")"
        { head -1 "$E2E_WORK/options.out.txt" | grep -qx 'Usage: velmora \[--help | --version\]' &&
          grep -q 'CurrentVersion\\Run' "$E2E_WORK/options.out.txt"; } ||
          fail "$option printed: $(cat -A "$E2E_WORK/options.out")"
        ;;
      *)
        [ "$code" -eq 2 ] || fail "'$option' ended with code $code"
        [ ! -s "$E2E_WORK/options.out.txt" ] || fail "'$option' wrote to stdout: $(cat "$E2E_WORK/options.out")"
        { head -1 "$E2E_WORK/options.err.txt" | grep -q '^velmora: ' &&
          sed -n 2p "$E2E_WORK/options.err.txt" | grep -qx 'Usage: velmora \[--help | --version\]'; } ||
          fail "'$option' wrote to stderr: $(cat -A "$E2E_WORK/options.err")"
        ;;
    esac
  done
  no_windows "$(shot options)" || fail "a window shows after the options"
  [ ! -e "$dir/Settings.inf" ] || fail "an option wrote the settings file"
}

# One program per session: a later start brings the first's settings window forward (restored
# when minimised, and active) and ends with code 0; the first goes on with its one icon, and
# neither the tray nor the file is touched by the later one.
test_a_second_start_hands_over_to_the_first() {
  local dir at file box stamp
  dir=$(new_app e2e-single)
  design_file >"$dir/Settings.inf"
  start_app "$dir"
  at=$(wait_for_tray single-start)
  no_windows "$E2E_SHOTS/single-start.png" || fail "a window shows at start"
  stamp=$(stat -c %y "$dir/Settings.inf")

  later_start "$dir" second
  [ "$LATER_CODE" -eq 0 ] || fail "the second start ended with code $LATER_CODE: $(cat "$E2E_WORK/second.log")"
  must_run "after the second start"
  poll 20 single-forward settings_forward ||
    fail "the settings window did not come forward active; seen: '$POLL_OUT'"
  [ "$(tray_icon_count "$E2E_SHOTS/single-forward.png")" -eq 1 ] ||
    fail "icons in the notification area: $(tray_icon_count "$E2E_SHOTS/single-forward.png")"

  # Asking for the version still answers while the program runs.
  later_start "$dir" version --version
  [ "$LATER_CODE" -eq 0 ] || fail "--version ended with code $LATER_CODE"
  grep -Eq '^velmora [0-9]+\.[0-9]+\.[0-9]+'$'\r''?$' "$E2E_WORK/version.log" ||
    fail "--version printed: $(cat -A "$E2E_WORK/version.log")"

  # Minimised (the title bar's minimise button), a third start restores it.
  read -r -a box <<<"$POLL_OUT"
  set -- "${box[@]}"
  input "click the minimise button at $(( $3 + $1 - 48 )),$(( $4 + 11 ))"
  xdotool mousemove $(( $3 + $1 - 48 )) $(( $4 + 11 )) click 1
  poll 10 single-minimised no_windows || fail "could not minimise the settings window"
  later_start "$dir" third
  [ "$LATER_CODE" -eq 0 ] || fail "the third start ended with code $LATER_CODE: $(cat "$E2E_WORK/third.log")"
  poll 20 single-restored settings_forward ||
    fail "the minimised settings window did not come back active; seen: '$POLL_OUT'"
  must_run "after the third start"
  file="$E2E_SHOTS/single-restored.png"
  [ "$(tray_icon_count "$file")" -eq 1 ] || fail "icons in the notification area: $(tray_icon_count "$file")"

  [ "$(stat -c %y "$dir/Settings.inf")" = "$stamp" ] || fail "a later start wrote Settings.inf"
  local left
  left=$(cd "$dir" && printf '%s ' .[!.]* * | sed 's/\.\[!\.\]\* //')
  [ "$left" = "Settings.inf velmora.exe " ] || fail "left in the folder: $left"
  exit_via_menu "${at% *}" "${at#* }"
}

# The settings window's keyboard, as in the system's dialogs: an arrow key selects the next
# option of its group and applies it (its click handler runs), Tab goes on to the next group.
# "About" opened from the tray while the settings window is up shows above it.
test_settings_keyboard_selects_options_and_about_shows_above_settings() {
  local dir at box cl ct file
  dir=$(new_app e2e-keys)
  design_file >"$dir/Settings.inf"
  start_app "$dir"
  at=$(wait_for_tray keys-start)
  tray_menu "${at% *}" "${at#* }" Up Up Up Return
  WANT_W=$(px 5460) WANT_H="" poll 20 keys-settings window_around ||
    fail "no settings window; seen: '$POLL_OUT'"
  read -r -a box <<<"$POLL_OUT"
  set -- "${box[@]}"
  # The client area's corner: the frame is as wide at the sides as at the bottom.
  cl=$(( $3 + ($1 - $(px 5460)) / 2 ))
  ct=$(( $4 + $2 - ($1 - $(px 5460)) / 2 - $(px 5565) ))

  # "About" from the tray while the settings window is up (and active): its icon shows where
  # it overlaps the settings window, and it has the keyboard.
  tray_menu "${at% *}" "${at#* }" Up Up Return
  poll 20 keys-about about_icon_shown || fail "the about window is not above the settings window"
  sleep 1
  shot keys-about-later >/dev/null
  about_icon_shown "$E2E_SHOTS/keys-about-later.png" || fail "the about window went behind the settings window"
  # "Settings" again brings the settings window forward, still below the about window; "About"
  # again gives the about window the keyboard.
  tray_menu "${at% *}" "${at#* }" Up Up Up Return
  sleep 1
  shot keys-settings-again >/dev/null
  about_icon_shown "$E2E_SHOTS/keys-settings-again.png" || fail "the settings window came above the about window"
  tray_menu "${at% *}" "${at#* }" Up Up Return
  sleep 0.5
  input "key Escape"
  xdotool key Escape
  poll 10 keys-about-closed about_icon_gone || fail "the about window stayed"
  # "Нормальный" (selected) takes the keyboard with a click; Down selects "Медленный".
  input "click Option4 at $((cl + $(px 2400) + 8)),$((ct + $(px 4440) + 8))"
  xdotool mousemove $((cl + $(px 2400) + 8)) $((ct + $(px 4440) + 8)) click 1
  sleep 0.5
  input "key Down"
  xdotool key Down
  sleep 0.5
  # Tab: from the speed group to the next, the display mode (nothing selected: its first
  # option); Down selects "Показывать малую гистограмму", whose window shows at the top.
  input "key Tab Down"
  xdotool key Tab
  sleep 0.5
  xdotool key Down
  poll 20 keys-little-bar little_bar_shown || fail "no little bar window after Down; seen: '$POLL_OUT'"
  shot keys-settings-after >/dev/null


  exit_via_menu "${at% *}" "${at#* }"
  file=$(tr -d '\r' <"$dir/Settings.inf")
  for want in soption4=False soption5=True soption6=False soption7=True; do
    grep -qx "$want" <<<"$file" || fail "the file does not say $want: $file"
  done
}

# little_bar_shown FILE: the little bar's black picture at the top, centred.
little_bar_shown() {
  local box
  box=$(color_box "$1" 'rgb(0,0,0)' "${SCREEN_W}x120+0+18")
  echo "$box"
  [ -n "$box" ] || return 1
  read -r -a box <<<"$box"
  between "${box[0]}" 55 70 && between $(( box[2] + box[0] / 2 )) 500 524
}

# about_icon_shown FILE: the program icon's grey diamond at the about window's place, which the
# settings window covers unless the about window is above it.
about_icon_shown() {
  [ "$(color_count "$1" 'rgb(192,192,192)' "60x70+500+462")" -gt 100 ]
}
about_icon_gone() { [ "$(color_count "$1" 'rgb(192,192,192)' "60x70+500+462")" -lt 20 ]; }
