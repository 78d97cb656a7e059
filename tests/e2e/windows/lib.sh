# Helpers for the end-to-end tests of velmora.exe under Wine, sourced by tests/e2e/run_wine.sh.
# Expects: WINEPREFIX, DISPLAY (a 1024x768 Xvfb with Wine's virtual desktop of the same size),
# E2E_BUILD (the Windows build folder), E2E_SHOTS (where screenshots are kept), E2E_WORK.

SCREEN_W=1024
SCREEN_H=768
TASKBAR_TOP=740  # Wine's taskbar is the bottom strip of the virtual desktop
WINDOWS_BOTTOM=700  # windows are looked for above this (the icon's tooltip shows below it)

fail() {
  echo "$*"
  exit 1
}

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
  local file=$1 strip="${SCREEN_W}x$((SCREEN_H - TASKBAR_TOP))+0+$TASKBAR_TOP" color box
  for color in 'rgb(0,255,0)' 'rgb(255,255,0)' 'rgb(255,0,0)'; do
    box=$(color_box "$file" "$color" "$strip")
    if [ -n "$box" ]; then
      set -- $box
      # Only the notification area, right of the task buttons.
      if [ "$3" -gt 600 ] && [ "$1" -le 20 ] && [ "$2" -le 20 ]; then
        echo "$(( $3 + $1 / 2 )) $(( $4 + $2 / 2 ))"
        return 0
      fi
    fi
  done
}

# wait_for_tray NAME [SECONDS]: polls until the icon is there; prints "X Y".
wait_for_tray() {
  local name=$1 seconds=${2:-40} i at
  for i in $(seq 1 "$seconds"); do
    at=$(tray_icon "$(shot "$name")")
    if [ -n "$at" ]; then
      echo "$at"
      return 0
    fi
    sleep 1
  done
  fail "no tray icon after ${seconds}s (see $E2E_SHOTS/$name.png)"
}

# wait_for_no_tray NAME [SECONDS]
wait_for_no_tray() {
  local name=$1 seconds=${2:-20} i
  for i in $(seq 1 "$seconds"); do
    [ -z "$(tray_icon "$(shot "$name")")" ] && return 0
    sleep 1
  done
  fail "the tray icon is still there after ${seconds}s (see $E2E_SHOTS/$name.png)"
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

# start_app DIR: runs velmora.exe from its folder in the background; its PID goes to
# $E2E_WORK/app.pid so that the driver can end it when a test fails half-way.
start_app() {
  (cd "$1" && exec wine ./velmora.exe >"$E2E_WORK/app.log" 2>&1) &
  APP_PID=$!
  echo "$APP_PID" >"$E2E_WORK/app.pid"
}

# wait_app_exit [SECONDS]: waits for the program started last; sets APP_CODE.
wait_app_exit() {
  local seconds=${1:-30} i
  for i in $(seq 1 $((seconds * 4))); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID"
      APP_CODE=$?
      rm -f "$E2E_WORK/app.pid"
      return 0
    fi
    sleep 0.25
  done
  fail "the program did not end within ${seconds}s"
}

# tray_menu X Y KEYS...: opens the tray menu with a right click and presses the keys in it.
tray_menu() {
  local x=$1 y=$2
  shift 2
  xdotool mousemove "$x" "$y" click 3
  # Keys go to the menu once it is open: wait for its white box to cover the desktop beside
  # the icon.
  local i
  for i in $(seq 1 20); do
    sleep 0.5
    [ "$(color_count "$(shot menu)" 'rgb(255,255,255)' "120x40+$((x - 130))+$((TASKBAR_TOP - 60))")" \
      -gt 1000 ] && break
  done
  sleep 0.3
  xdotool key --delay 400 "$@"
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
