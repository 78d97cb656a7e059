#!/usr/bin/env bash
# Under openbox, then xfwm4, on a screen of 150% and 200% (Xft.dpi 144 and 192, QT_SCALE_FACTOR
# 1.5 and 2):
# a meter window at "Lower Right" or "Lower Left" is flush with its edge of the screen, to the
# device pixel, and 500 twips above the bottom; the settings window's first centring is exact
# (or, taller than the screen, at its top); and its two preview pictures are the 100% pictures
# with each pixel repeated whole, never smoothed (at 150% unscaled: no colour that the picture
# does not have, each as often as in the picture).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/desktops.sh"
e2e_begin "$1"
e2e_start_wm
e2e_start_tray

# "COUNT COLOUR" lines, one per colour of a region of a screenshot.
colours() {
  convert "$1" -crop "$2" +repage -alpha off -depth 8 -format %c histogram:info:- |
    awk '{ sub(":", "", $1); print $1, $3 }' | sort -k 2
}

# run_case NAME SCALE SETTING POSITION: SETTING is "dpi N" or "factor F"; POSITION 15 (Lower
# Right) or 16 (Lower Left). Leaves the settings window's screenshot in $E2E_TMP/NAME.png and
# the client corner of the settings window in $corner.
run_case() {
  local name=$1 scale=$2 kind=$3 value=$4 position=$5
  if [ "$kind" = dpi ]; then
    echo "Xft.dpi: $value" | xrdb -merge
    unset QT_SCALE_FACTOR
  else
    echo "Xft.dpi: 96" | xrdb -merge
    export QT_SCALE_FACTOR=$value
  fi
  e2e_settings_lines '[settings]' scheck1=0 soption7=True soption14=False "soption$position=True" \
    >"$E2E_TMP/app/Settings.inf"
  e2e_start_program
  e2e_wait 20 e2e_window '^ $' || e2e_fail "$name: no little bar window"
  local meter fx fy fw fh
  meter=$(e2e_window '^ $')
  e2e_wait 10 sh -c "xprop -id $meter _NET_FRAME_EXTENTS | grep -q =" || e2e_fail "$name: no frame"
  read -r fx fy fw fh < <(e2e_frame "$meter")
  # 500 twips are 500 / 15 pixels of 96 DPI, times the scale.
  local top
  top=$(awk -v h="$fh" -v s="$scale" 'BEGIN { printf "%d", int(768 - h - 500 * s / 15 + 0.5) }')
  if [ "$position" = 15 ]; then
    { [ $((fx + fw)) -eq 1024 ] && [ "$fy" -eq "$top" ]; } ||
      e2e_fail "$name: Lower Right's frame is at ${fw}x${fh}+${fx}+${fy}, not flush with the right edge at $top"
  else
    { [ "$fx" -eq 0 ] && [ "$fy" -eq "$top" ]; } ||
      e2e_fail "$name: Lower Left's frame is at ${fw}x${fh}+${fx}+${fy}, not at x = 0 and $top"
  fi

  e2e_wait 20 e2e_tray_icon || e2e_fail "$name: the icon did not dock in the tray"
  e2e_open_tray_menu 1
  e2e_menu_keys Down Down Return # Settings
  e2e_wait 10 e2e_window '^Натройки$' || e2e_fail "$name: the settings window did not open"
  local settings
  settings=$(e2e_window '^Натройки$')
  e2e_wait 10 sh -c "xprop -id $settings _NET_FRAME_EXTENTS | grep -q =" || e2e_fail "$name: no frame"
  read -r fx fy fw fh < <(e2e_frame "$settings")
  local dx=$((2 * fx + fw - 1024)) dy=$((2 * fy + fh - 768))
  { [ "$dx" -ge 0 ] && [ "$dx" -le 1 ]; } ||
    e2e_fail "$name: the settings window's frame ${fw}x${fh}+${fx}+${fy} is not centred across"
  if [ "$fh" -gt 768 ]; then
    [ "$fy" -eq 0 ] || e2e_fail "$name: the settings window taller than the screen is at y = $fy"
  else
    { [ "$dy" -ge -1 ] && [ "$dy" -le 1 ]; } ||
      e2e_fail "$name: the settings window's frame ${fw}x${fh}+${fx}+${fy} is not centred down"
  fi
  read -r corner_x corner_y _ _ < <(e2e_geometry "$settings")
  e2e_shot "$E2E_TMP/$name.png"

  e2e_open_tray_menu 1
  e2e_menu_keys Up Return # Exit
  e2e_wait_program_end || e2e_fail "$name: the program did not end after Exit"
}

# The previews (Image1, Image2: 240 twips square at 1680, 4080 and 1680, 4680 in the client
# area) at a scale: "WxH+X+Y" on the screenshot.
preview() {
  local scale=$1 top=$2
  awk -v s="$scale" -v x="$corner_x" -v y="$corner_y" -v t="$top" 'BEGIN {
    size = int(240 * s / 15 + 0.5)
    printf "%dx%d+%d+%d", size, size, x + int(1680 * s / 15 + 0.5), y + int(t * s / 15 + 0.5) }'
}

run_case reference 1 factor 1 15
reference=()
for top in 4080 4680; do reference+=("$(colours "$E2E_TMP/reference.png" "$(preview 1 "$top")")"); done
[ "$(echo "${reference[0]}" | wc -l)" -ge 2 ] || e2e_fail "the colour preview has one colour only"

for c in "dpi144 1.5 dpi 144 15" "dpi192 2 dpi 192 15" "factor1.5 1.5 factor 1.5 16" \
  "factor2 2 factor 2 16" "xfwm4 xfwm4-dpi144 1.5 dpi 144 15" "xfwm4-factor2 2 factor 2 16"; do
  if [ "${c%% *}" = xfwm4 ]; then
    # xfwm4 (on a session bus of its own, for its settings) takes over from openbox.
    c=${c#xfwm4 }
    desk_start_bus
    xfwm4 --replace --compositor=off >>"$E2E_TMP/wm.log" 2>&1 &
    E2E_PIDS+=("$!")
    # shellcheck disable=SC2016  # expanded by the inner shell
    e2e_wait 10 sh -c 'xprop -id "$(xprop -root _NET_SUPPORTING_WM_CHECK | sed "s/.* //")" _NET_WM_NAME |
      grep -q Xfwm4' || e2e_fail "xfwm4 did not take over: $(tail -3 "$E2E_TMP/wm.log")"
  fi
  read -r name scale kind value position <<<"$c"
  run_case "$name" "$scale" "$kind" "$value" "$position"
  repeat=${scale%.*} # whole pixels repeated: 1 at 150%, 2 at 200%
  i=0
  for top in 4080 4680; do
    region=$(preview "$scale" "$top")
    # The picture's own colours, each repeat^2 times as often; the rest of the box is the
    # window's background (the colour 300 twips right of the box's corner).
    background=$(convert "$E2E_TMP/$name.png" -crop "$(preview "$scale" "$top" | sed 's/^[0-9x]*+//' |
      awk -F + -v d="$(awk -v s="$scale" 'BEGIN { print int(300 * s / 15) }')" '{ print "1x1+" $1 + d "+" $2 }')" \
      +repage -alpha off -depth 8 -format '%[hex:p{0,0}]' info:)
    want=$(echo "${reference[i]}" | awk -v f="$repeat" '{ print $1 * f * f, $2 }')
    got=$(colours "$E2E_TMP/$name.png" "$region" | grep -vi "#$background\$" || true)
    [ "$got" = "$want" ] || {
      cp "$E2E_TMP/$name.png" "$E2E_TMP/failed-$name.png"
      e2e_fail "$name: the preview at $region is not the picture repeated $repeat times: got
$got
want
$want"
    }
    i=$((i + 1))
  done
done
