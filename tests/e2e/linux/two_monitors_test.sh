#!/usr/bin/env bash
# Two monitors side by side, the primary on the right: positions count from the primary
# monitor's own corner. "Lower Right" puts the little bar flush with the right edge of the
# desktop (the primary's right edge) and 500 twips above its bottom; with no tray the settings
# window shows centred on the primary monitor. Xorg with the dummy driver gives the monitors.
. "$(dirname "$0")/lib.sh"
# shellcheck disable=SC2034  # read by e2e_begin
E2E_XORG_CONF=$(realpath "$(dirname "$0")/two_monitors.xorg.conf")
e2e_begin "$1"

{ xrandr --addmode DUMMY1 1024x768 &&
  xrandr --output DUMMY0 --mode 1024x768 --pos 0x0 \
    --output DUMMY1 --mode 1024x768 --pos 1024x0 --primary; } ||
  e2e_fail "xrandr could not make two monitors: $(xrandr 2>&1)"
monitors() { xrandr --listmonitors | grep -q '\*DUMMY1 1024/[0-9]*x768/[0-9]*+1024+0'; }
e2e_wait 10 monitors || e2e_fail "the primary monitor is not on the right: $(xrandr --listmonitors)"

e2e_settings_lines '[settings]' scheck1=0 soption7=True soption14=False soption15=True \
  >"$E2E_TMP/app/Settings.inf"
e2e_start_program
e2e_wait 20 e2e_window '^ $' ||
  e2e_fail "no little bar window ($(e2e_program_running && echo running || echo ended)): $(cat "$E2E_LOG")"
read -r x y w h < <(e2e_geometry "$(e2e_window '^ $')")
# No window manager, so no frame: the client area is the whole window. 768 px less the
# 500-twip margin (33.3 px at 15 twips a pixel), rounded.
{ [ $((x + w)) -eq 2048 ] && [ "$x" -ge 1024 ] && [ $((y + h)) -ge 734 ] && [ $((y + h)) -le 735 ]; } ||
  e2e_fail "the little bar is at ${w}x${h}+${x}+${y}, not at the primary monitor's lower right (1024x768+1024+0)"

# Without a tray the settings window shows by itself, in the middle of the primary monitor.
e2e_wait 20 e2e_window '^Натройки' ||
  e2e_fail "no settings window without a tray ($(e2e_program_running && echo running || echo ended)): $(cat "$E2E_LOG")"
read -r x y w h < <(e2e_geometry "$(e2e_window '^Натройки')")
cx=$((x + w / 2)) cy=$((y + h / 2))
{ [ "$cx" -ge 1535 ] && [ "$cx" -le 1537 ] && [ "$cy" -ge 383 ] && [ "$cy" -le 385 ]; } ||
  e2e_fail "the settings window is at ${w}x${h}+${x}+${y}, not centred on the primary monitor (1024x768+1024+0)"
e2e_program_running || e2e_fail "the program ended: $(cat "$E2E_LOG")"
