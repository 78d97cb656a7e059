# shellcheck shell=bash
# Helpers for the end-to-end tests of velmora.exe under Wine, sourced by tests/e2e/run_wine.sh.
# Expects: WINEPREFIX, DISPLAY (a 1024x768 Xvfb with Wine's virtual desktop of the same size),
# E2E_BUILD (the Windows build folder), E2E_SHOTS (where screenshots are kept), E2E_WORK.

SCREEN_W=1024
SCREEN_H=768
TASKBAR_TOP=740  # Wine's taskbar is the bottom strip of the virtual desktop
WINDOWS_BOTTOM=700  # windows are looked for above this (the icon's tooltip shows below it)

HIGHLIGHT='rgb(48,150,250)'  # the selected item of an open menu

# fail MESSAGE: says why, whether the program still runs (or its exit code) and what input was
# sent, then ends the test.
fail() {
  {
    echo "$*"
    app_report
  } >&2
  touch "$E2E_WORK/reported"
  exit 1
}

# on_test_exit: the EXIT trap of each test; a test that stopped on an error of its own (not
# through fail) reports the program's state too.
on_test_exit() {
  local code=$?
  if [ "$code" -ne 0 ] && [ ! -e "$E2E_WORK/reported" ]; then
    echo "stopped with status $code"
    app_report
  fi
}

app_report() {
  if [ -n "${APP_PID:-}" ]; then
    if app_running; then
      echo "program: still running"
    else
      echo "program: ended, exit code $APP_CODE"
    fi
  fi
  if [ -s "$E2E_WORK/input.log" ]; then
    echo "input sent (last 12):"
    tail -n 12 "$E2E_WORK/input.log"
  fi
  if [ -s "$E2E_WORK/app.log" ]; then
    echo "program output (last 5 lines):"
    tail -n 5 "$E2E_WORK/app.log"
  fi
}

# app_running: true while the program started last runs; once it ended, APP_CODE is its exit
# code (written by the shell that waits for it, so any subshell can read it).
app_running() {
  [ -s "$E2E_WORK/app.code" ] || return 0
  APP_CODE=$(cat "$E2E_WORK/app.code")
  return 1
}

# must_run WHAT: fails when the program is no longer running.
must_run() {
  app_running || fail "the program ended $1"
}

# input WHAT...: logs the input as it is sent, for the report of a failure.
input() {
  echo "$(date +%T.%N | cut -c1-12) $*" >>"$E2E_WORK/input.log"
}

# poll SECONDS NAME TEST...: takes a screenshot NAME about twice a second until TEST FILE
# succeeds (its output is kept in POLL_OUT), with SECONDS as a guard against a hang. Fails
# as soon as the program is gone (unless POLL_END_OK is set). Returns 1 when time runs out.
poll() {
  local seconds=$1 name=$2 end file
  shift 2
  end=$((SECONDS + seconds))
  while :; do
    file=$(shot "$name")
    if POLL_OUT=$("$@" "$file"); then return 0; fi
    # After "Exit" the program may end before the menu is seen gone.
    if [ -n "${POLL_END_OK:-}" ] && ! app_running; then return 0; fi
    must_run "while waiting for $name ($E2E_SHOTS/$name.png)"
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.5
  done
}

# between VALUE LOW HIGH
between() { [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }

# Pixels from twips at the 96 DPI of the virtual screen.
px() { echo $(( ($1 + 7) / 15 )); }

# shot NAME: a screenshot of the whole screen; prints its path.
shot() {
  local file="$E2E_SHOTS/$1.png"
  import -window root "$file" 2>/dev/null || fail "screenshot $1 failed"
  echo "$file"
}

# color_box FILE COLOR [CROP]: "W H X Y" of the pixels of exactly COLOR (screen coordinates),
# or nothing when there are none.
color_box() {
  local file=$1 color=$2 crop=${3:-${SCREEN_W}x${SCREEN_H}+0+0}
  local ox=${crop#*+}; ox=${ox%%+*}
  local oy=${crop##*+}
  local count
  count=$(color_count "$file" "$color" "$crop")
  [ "$count" -gt 0 ] || return 0
  convert "$file" -crop "$crop" +repage -fill 'rgb(1,2,3)' +opaque "$color" \
    -bordercolor 'rgb(1,2,3)' -border 1 -trim -format '%w %h %X %Y' info: |
    awk -v ox="$ox" -v oy="$oy" '{ sub(/^\+/, "", $3); sub(/^\+/, "", $4);
      print $1, $2, $3 - 1 + ox, $4 - 1 + oy }'
}

# color_count FILE COLOR [CROP]: how many pixels are exactly COLOR.
color_count() {
  local file=$1 color=$2 crop=${3:-${SCREEN_W}x${SCREEN_H}+0+0}
  convert "$file" -crop "$crop" +repage -fill 'rgb(1,2,3)' +opaque "$color" \
    -fill white -opaque "$color" -fill black -opaque 'rgb(1,2,3)' \
    -format '%[fx:round(mean*w*h)]' info:
}

# The box of everything that is not the desktop's own colour above the taskbar: the windows.
windows_box() {
  local file=$1
  local desktop
  desktop=$(convert "$file" -format '%[pixel:p{2,2}]' info:)
  convert "$file" -crop "${SCREEN_W}x${WINDOWS_BOTTOM}+0+0" +repage \
    -bordercolor "$desktop" -border 1 -trim -format '%w %h %X %Y' info: |
    awk '{ sub(/^\+/, "", $3); sub(/^\+/, "", $4); print $1, $2, $3 - 1, $4 - 1 }'
}

# no_windows FILE: true when nothing but the desktop shows above the taskbar.
no_windows() {
  local box
  box=$(windows_box "$1")
  [ -z "$box" ] || [ "${box%% *}" -le 1 ]
}

# tray_icon FILE: "X Y" of the centre of our icon in the taskbar (a number icon on green,
# yellow or red, or a colour icon's black well), or nothing.
tray_icon() {
  local file=$1 strip="${SCREEN_W}x$((SCREEN_H - TASKBAR_TOP))+0+$TASKBAR_TOP" color box f
  for color in 'rgb(0,255,0)' 'rgb(255,255,0)' 'rgb(255,0,0)'; do
    box=$(color_box "$file" "$color" "$strip")
    if [ -n "$box" ]; then
      read -r -a f <<<"$box"
      set -- "${f[@]}"
      # Only the notification area, right of the task buttons.
      if [ "$3" -gt 600 ] && [ "$1" -le 20 ] && [ "$2" -le 20 ]; then
        echo "$(( $3 + $1 / 2 )) $(( $4 + $2 / 2 ))"
        return 0
      fi
    fi
  done
}

# tray_icon_count FILE: how many icons with our colours the notification area shows (icons
# side by side may touch: a patch is counted by its width).
tray_icon_count() {
  local strip="$((SCREEN_W - 600))x$((SCREEN_H - TASKBAR_TOP))+600+$TASKBAR_TOP"
  convert "$1" -crop "$strip" +repage \
    -fill 'rgb(1,2,3)' -opaque 'rgb(0,255,0)' -opaque 'rgb(255,255,0)' -opaque 'rgb(255,0,0)' \
    -fill black +opaque 'rgb(1,2,3)' -fill white -opaque 'rgb(1,2,3)' \
    -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
    awk '$NF ~ /255,255,255/ { split($2, g, /[x+]/); if (g[1] * g[2] >= 30) n += int((g[1] + 8) / 18) }
      END { print n + 0 }'
}

# wait_for_tray NAME [SECONDS]: polls until the icon is there; prints "X Y".
has_tray() { [ -n "$(tray_icon "$1")" ] && tray_icon "$1"; }
no_tray() { [ -z "$(tray_icon "$1")" ]; }

wait_for_tray() {
  poll "${2:-40}" "$1" has_tray || fail "no tray icon after ${2:-40}s (see $E2E_SHOTS/$1.png)"
  echo "$POLL_OUT"
}

# wait_for_no_tray NAME [SECONDS]
wait_for_no_tray() {
  poll "${2:-20}" "$1" no_tray ||
    fail "the tray icon is still there after ${2:-20}s (see $E2E_SHOTS/$1.png)"
}

# new_app NAME [SETTINGS_FILE]: a program folder on drive C with velmora.exe and, when given,
# its Settings.inf. Prints the Unix folder; the program runs as C:\NAME\velmora.exe.
new_app() {
  local dir="$WINEPREFIX/drive_c/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$E2E_BUILD/velmora.exe" "$dir/"
  [ -n "${2:-}" ] && cp "$2" "$dir/Settings.inf"
  echo "$dir"
}

# start_app DIR: runs velmora.exe from its folder in the background; its PID (APP_PID) goes to
# $E2E_WORK/app.pid so that the driver can end it when a test fails half-way, and the shell
# that waits for it writes its exit code to $E2E_WORK/app.code. The program's output (Wine's
# trace when VELMORA_E2E_WINEDEBUG names channels) goes to $E2E_WORK/app.log.
start_app() {
  rm -f "$E2E_WORK/app.code" "$E2E_WORK/app.pid"
  (
    cd "$1" || exit
    WINEDEBUG=${VELMORA_E2E_WINEDEBUG:-$WINEDEBUG} wine ./velmora.exe >"$E2E_WORK/app.log" 2>&1 &
    echo "$!" >"$E2E_WORK/app.pid"
    code=0
    wait "$!" || code=$?
    echo "$code" >"$E2E_WORK/app.code"
  ) &
  while [ ! -s "$E2E_WORK/app.pid" ]; do sleep 0.05; done  # written at once
  APP_PID=$(cat "$E2E_WORK/app.pid")
  input "start velmora.exe in $1 (pid $APP_PID)"
}

# forget_app: the next program is not one this script starts (the logon runs it), so there is
# no process of ours to watch.
forget_app() {
  rm -f "$E2E_WORK/app.code" "$E2E_WORK/app.pid"
  APP_PID=""
}

# wait_app_exit [SECONDS]: waits for the program started last; sets APP_CODE.
wait_app_exit() {
  local end=$((SECONDS + ${1:-30}))
  while app_running; do
    [ "$SECONDS" -lt "$end" ] || fail "the program did not end within ${1:-30}s"
    sleep 0.25
  done
  rm -f "$E2E_WORK/app.pid"
}

# menu_items FILE: the highlighted items of the open menus, "W H X Y" each, the rightmost (the
# main menu, beside the icon) first; nothing when no menu shows a highlight.
menu_items() {
  convert "$1" -fill black +opaque "$HIGHLIGHT" -fill white -opaque "$HIGHLIGHT" \
    -define connected-components:verbose=true -connected-components 4 null: 2>/dev/null |
    awk '$NF ~ /255,255,255/ { split($2, g, /[x+]/); if (g[1] * g[2] >= 150) print g[1], g[2], g[3], g[4] }' |
    sort -k3,3nr
}

# tray_menu X Y KEYS...: opens the tray menu with a right click, then presses the keys one at a
# time, each once the last one shows: the highlight moved or a submenu opened; after Return
# (or Escape) the menu has gone.
tray_menu() {
  local key y=$2
  MENU_X=$1
  shift 2
  input "right click at $MENU_X,$y"
  xdotool mousemove "$MENU_X" "$y" click 3
  poll 20 menu menu_open || fail "the tray menu did not open (see $E2E_SHOTS/menu.png)"
  MENU_BEFORE=$(menu_items "$E2E_SHOTS/menu.png")
  for key in "$@"; do
    input "key $key (highlighted before: $(echo "${MENU_BEFORE:-none}" | paste -sd ';'))"
    xdotool key "$key"
    case $key in
      Return | Escape)
        POLL_END_OK=1 poll 20 menu-closed menu_closed ||
          fail "the menu is still open after $key (see $E2E_SHOTS/menu-closed.png)"
        ;;
      *)
        poll 20 "menu-$key" menu_moved ||
          fail "no change in the menu after $key (see $E2E_SHOTS/menu-$key.png)"
        MENU_BEFORE=$POLL_OUT
        ;;
    esac
  done
}

# The menu is open when its white box covers the desktop beside the icon at MENU_X.
menu_open() {
  [ "$(color_count "$1" 'rgb(255,255,255)' "120x40+$((MENU_X - 130))+$((TASKBAR_TOP - 60))")" \
    -gt 1000 ]
}
menu_closed() { ! menu_open "$1"; }
# menu_moved FILE: the highlighted items, when they differ from MENU_BEFORE.
menu_moved() {
  local now
  now=$(menu_items "$1")
  [ -n "$now" ] && [ "$now" != "$MENU_BEFORE" ] && echo "$now"
}

# exit_via_menu X Y: "Exit" is the menu's last item; waits for the end and checks the code.
exit_via_menu() {
  tray_menu "$1" "$2" Up Return
  wait_app_exit 30
  [ "$APP_CODE" -eq 0 ] || fail "exit code $APP_CODE"
}

run_key_value() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /v Velmora 2>/dev/null |
    tr -d '\r' | awk '$1 == "Velmora" { sub(/^[^R]*REG_SZ[ \t]+/, ""); print }'
}
