#!/usr/bin/env bash
# sway (headless) with waybar's tray, the program forced onto native Wayland: the icon shows in
# the bar; a left click (the panel's Activate call) opens the program's menu as a small
# floating window, not a tiled one filling the screen; the keyboard chooses in it.
#
# Usage: sway_waybar.sh PROGRAM. sway refuses to run as root: as root the test runs as the
# user velmora-test (made when missing). The menu is opened with the panel's own call, as the
# headless seat has no pointer; the keyboard is a virtual one (wtype).
set -u
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inside" ]; then
  program=$(realpath "${1:?usage: sway_waybar.sh PROGRAM}")
  [ -x "$program" ] || { echo "  no program at $program"; exit 1; }
  tmp=$(mktemp -d /tmp/velmora-sway.XXXXXX)
  trap 'rm -rf "$tmp"' EXIT
  chmod 755 "$tmp"
  mkdir -p "$tmp/app"
  cp "$program" "$tmp/app/velmora"
  cp "$here/sway_waybar.sh" "$tmp/inside.sh"
  if [ "$(id -u)" -eq 0 ]; then
    id velmora-test >/dev/null 2>&1 || useradd -m velmora-test || exit 1
    chown -R velmora-test "$tmp"
    run=(runuser -u velmora-test --)
  else
    run=()
  fi
  # The session's own services talk a lot: their output goes to a log, the verdict to stdout.
  "${run[@]}" env -i PATH="$PATH" HOME=/tmp LANG=C.UTF-8 \
    dbus-run-session -- bash "$tmp/inside.sh" --inside "$tmp" >"$tmp/session.log" 2>&1
  rc=$?
  [ "$rc" -eq 0 ] || cat "$tmp/failure" 2>/dev/null || tail -20 "$tmp/session.log"
  exit "$rc"
fi

# Inside: the test user, on a session bus of its own.
tmp=$2
pids=()
fail() {
  echo "  $*" >"$tmp/failure"
  exit 1
}
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null; done
}
trap cleanup EXIT
wait_for() {
  local tries=$(($1 * 10))
  shift
  while ((tries-- > 0)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

export XDG_RUNTIME_DIR=$tmp/rt XDG_CONFIG_HOME=$tmp/config
# shellcheck disable=SC2174  # only the last folder is new
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME"
export WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0

cat >"$tmp/waybar.json" <<'EOF'
{ "layer": "top", "position": "bottom", "height": 30, "modules-right": ["tray"],
  "tray": { "icon-size": 22, "spacing": 4 } }
EOF
echo 'window#waybar { background: #303030; }' >"$tmp/waybar.css"
cat >"$tmp/sway.conf" <<EOF
output HEADLESS-1 resolution 1024x768 background #ffffff solid_color
exec waybar -c $tmp/waybar.json -s $tmp/waybar.css >$tmp/waybar.log 2>&1
EOF
sway -c "$tmp/sway.conf" >"$tmp/sway.log" 2>&1 &
sway_pid=$!
pids+=("$sway_pid")
socket() { ls "$XDG_RUNTIME_DIR"/wayland-? && ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock; }
wait_for 30 socket || fail "sway did not start: $(tail -5 "$tmp/sway.log")"
wayland_sockets=("$XDG_RUNTIME_DIR"/wayland-?)
sway_sockets=("$XDG_RUNTIME_DIR"/sway-ipc.*.sock)
export WAYLAND_DISPLAY="${wayland_sockets[0]##*/}" SWAYSOCK="${sway_sockets[0]}"

has_watcher() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher | grep -q 'boolean true'
}
wait_for 60 has_watcher || fail "waybar's tray did not start: $(tail -5 "$tmp/waybar.log")"

# A keyboard for the seat (the headless back end has none), there before the menu opens.
wtype -s 600000 &
pids+=($!)

printf '%s\r\n' '[settings]' scheck1=0 scheck2=0 scheck3=1 soption1=False soption2=True \
  soption3=False soption4=True soption5=False soption6=False soption7=True soption8=False \
  soption9=False soption10=False soption11=False soption12=False soption13=False \
  soption14=False soption15=True soption16=False soption17=False >"$tmp/app/Settings.inf"
(cd "$tmp/app" && QT_QPA_PLATFORM=wayland exec ./velmora) >"$tmp/velmora.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
state() {
  echo "($(kill -0 $program_pid 2>/dev/null && echo running || echo ended)): $(cat "$tmp/velmora.log")"
}

item() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems | grep -o '"[^"]*"' | tr -d '"' | head -1 | grep .
}
wait_for 30 item || fail "the icon was not registered with waybar's tray $(state)"
# The icon drawn in the bar: something other than the bar's grey at its right end.
icon_drawn() {
  grim "$tmp/shot.png" &&
    [ "$(convert "$tmp/shot.png" -crop 100x30+924+738 +repage -fill black +opaque '#303030' \
      -format '%[fx:mean>0]' info:)" = 1 ]
}
wait_for 30 icon_drawn || fail "no icon drawn in waybar $(state)"

# The program's windows as "TYPE WIDTH HEIGHT TITLE" lines.
program_windows() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("app_id") == "velmora":
        r = n["rect"]
        print(n["type"], r["width"], r["height"], n.get("name") or "")
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
}
# The menu waybar draws on a right click: the one exported over DBusMenu, with the items.
exported_menu() {
  local it path
  it=$(item) || return 1
  path=$(dbus-send --session --print-reply --dest="${it%%/*}" "/${it#*/}" \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem string:Menu |
    grep -o 'object path "[^"]*"' | cut -d'"' -f2)
  [ -n "$path" ] && [ "$path" != /NO_DBUSMENU ] &&
    dbus-send --session --print-reply --dest="${it%%/*}" "$path" com.canonical.dbusmenu.GetLayout \
      int32:0 int32:-1 array:string: | grep -q '"Exit"'
}
wait_for 20 exported_menu || fail "no menu exported for waybar's right click $(state)"

activate() {
  local it
  it=$(item) || return 1
  # No reply is awaited: the call returns only once the menu has closed.
  dbus-send --session --type=method_call --dest="${it%%/*}" "/${it#*/}" \
    org.kde.StatusNotifierItem.Activate int32:1010 int32:750
}
menu_floating() { program_windows | grep -v 'Натройки' | grep -q '^floating_con [0-9]\{1,3\} [0-9]\{1,3\} '; }

activate || fail "no item to click $(state)"
wait_for 20 menu_floating ||
  fail "the left-click menu is not a small floating window: $(program_windows | tr '\n' ';') $(state)"
program_windows | grep -q '^con ' && fail "a tiled window opened: $(program_windows | tr '\n' ';')"

wtype -s 300 -k Down -s 300 -k Down -s 300 -k Return  # Settings
settings() { program_windows | grep -q 'Натройки'; }
wait_for 20 settings || fail "choosing Settings showed no settings window: $(program_windows | tr '\n' ';') $(state)"

# With a window of the program shown, the menu is a true pop-up of that window: not in
# sway's tree of windows, only on screen.
differs() { [ "$(compare -metric AE "$1[1024x730+0+0]" "$2[1024x730+0+0]" null: 2>&1)" != 0 ]; }
# The screen above the bar once the settings window has been drawn.
steady() { grim "$tmp/before.png" && sleep 0.5 && grim "$tmp/again.png" && ! differs "$tmp/before.png" "$tmp/again.png"; }
wait_for 20 steady || fail "the screen never settled"
changed() { grim "$tmp/after.png" && differs "$tmp/before.png" "$tmp/after.png"; }
activate || fail "no item to click $(state)"
wait_for 20 changed || fail "the menu did not open a second time $(state)"
program_windows | grep -q '^con ' && fail "a tiled window opened: $(program_windows | tr '\n' ';')"
wtype -s 300 -k Up -s 300 -k Return  # Exit
ended() { ! kill -0 $program_pid; }
wait_for 20 ended || fail "choosing Exit did not end the program $(state)"
wait $program_pid || fail "the program ended with code $? $(state)"
