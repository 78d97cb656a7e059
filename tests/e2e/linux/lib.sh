# shellcheck shell=bash
# Shared by the end-to-end tests: a private X display with a tray host, a private copy of the
# program, and helpers to find windows and colours on screen. Sourced, never run.
#
# Every test calls e2e_begin first; whatever it starts is recorded and ended by PID on exit.

set -u

E2E_PIDS=()
E2E_TMP=""
E2E_LOG=""

# Ends the test with a message, the program's state (running, or its exit code) and the last
# input sent to it.
e2e_fail() {
  echo "  $*" >&2
  if [ -n "${E2E_PROGRAM_PID:-}" ]; then echo "  program: $(e2e_program_state)" >&2; fi
  if [ -n "$E2E_TMP" ] && [ -s "$E2E_TMP/input.log" ]; then
    echo "  input sent (last 8):" >&2
    tail -n 8 "$E2E_TMP/input.log" | sed 's/^/    /' >&2
  fi
  if [ -n "${E2E_XVFB_PID:-}" ] && ! kill -0 "$E2E_XVFB_PID" 2>/dev/null; then
    echo "  (the X server $DISPLAY has ended: $(cat "$E2E_TMP/xvfb.log"))" >&2
  fi
  exit 1
}

# "still running" or "ended, exit code N" for the program started last.
e2e_program_state() {
  if [ -z "${E2E_PROGRAM_CODE:-}" ]; then
    if kill -0 "$E2E_PROGRAM_PID" 2>/dev/null; then
      echo "still running"
      return
    fi
    E2E_PROGRAM_CODE=0
    wait "$E2E_PROGRAM_PID" 2>/dev/null || E2E_PROGRAM_CODE=$?
  fi
  echo "ended, exit code $E2E_PROGRAM_CODE"
}

# e2e_input WHAT...: notes input sent to the screen, for the report of a failure.
e2e_input() {
  [ -n "$E2E_TMP" ] && echo "$(date +%T.%N | cut -c1-12) $*" >>"$E2E_TMP/input.log"
}

# A failed test's folder (screenshots, the program's output, the input log) is kept under
# $E2E_FAILED_DIR when that is set.
e2e_cleanup() {
  local status=$? i
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${E2E_PIDS[i]}" 2>/dev/null
  done
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    wait "${E2E_PIDS[i]}" 2>/dev/null
  done
  E2E_PIDS=()
  if [ "$status" -ne 0 ] && [ -n "$E2E_TMP" ] && [ -n "${E2E_FAILED_DIR:-}" ]; then
    rm -rf "$E2E_FAILED_DIR" && mkdir -p "$(dirname "$E2E_FAILED_DIR")" &&
      cp -r "$E2E_TMP" "$E2E_FAILED_DIR" 2>/dev/null
  fi
  if [ -n "$E2E_TMP" ] && [ -z "${E2E_KEEP:-}" ]; then rm -rf "$E2E_TMP"; fi
}

# Polls a command until it succeeds; gives up after about $1 seconds. Only a guard against a
# hang: the tests never measure time.
e2e_wait() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  while ((tries-- > 0)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# e2e_begin PROGRAM: a temp folder with a copy of PROGRAM (the program keeps Settings.inf beside
# itself), a private XDG_CONFIG_HOME, and a fresh Xvfb on a free display (Xorg with the
# configuration file $E2E_XORG_CONF when that is set).
e2e_begin() {
  local program=$1
  [ -x "$program" ] || e2e_fail "no program at $program"
  trap e2e_cleanup EXIT
  E2E_TMP=$(mktemp -d /tmp/velmora-e2e.XXXXXX)
  mkdir -p "$E2E_TMP/app" "$E2E_TMP/config"
  cp "$program" "$E2E_TMP/app/velmora"
  export XDG_CONFIG_HOME="$E2E_TMP/config"
  export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  E2E_LOG="$E2E_TMP/velmora.log"
  e2e_start_display
}

# Our own server answers on the display when its lock file holds our server's PID (another
# server started at the same moment on the same number makes one of the two give up).
e2e_display_ours() {
  [ "$(tr -d ' ' <"/tmp/.X$1-lock" 2>/dev/null)" = "$2" ] && xwininfo -display ":$1" -root
}

e2e_start_display() {
  local n pid tries
  for tries in $(seq 20); do
    n=$((40 + (RANDOM % 60)))
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    if [ -n "${E2E_XORG_CONF:-}" ]; then
      # Xorg with the dummy driver, for what Xvfb cannot do (several monitors through RandR).
      Xorg ":$n" -config "$E2E_XORG_CONF" -noreset -nolisten tcp -novtswitch -sharevts \
        -logfile "$E2E_TMP/xorg.log" >"$E2E_TMP/xvfb.log" 2>&1 &
    else
      # -noreset: otherwise the server resets whenever its last client leaves (the readiness
      # check below is one), and a client connecting during the reset is refused.
      Xvfb ":$n" -screen 0 1024x768x24 -dpi 96 -wr -noreset -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
    fi
    pid=$!
    local wait=100
    while ((wait-- > 0)) && kill -0 "$pid" 2>/dev/null &&
      ! e2e_display_ours "$n" "$pid" >/dev/null 2>&1; do
      sleep 0.1
    done
    if e2e_display_ours "$n" "$pid" >/dev/null 2>&1; then
      E2E_PIDS+=("$pid")
      E2E_XVFB_PID=$pid
      export DISPLAY=":$n"
      return 0
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  e2e_fail "no display could be started: $(cat "$E2E_TMP/xvfb.log")"
}

# The XEmbed tray host at the bottom right corner.
e2e_start_tray() {
  trayer --edge bottom --align right --widthtype request --height 24 >>"$E2E_TMP/trayer.log" 2>&1 &
  E2E_TRAY_PID=$!
  E2E_PIDS+=("$E2E_TRAY_PID")
  e2e_wait 10 e2e_tray_panel ||
    e2e_fail "trayer did not start ($(kill -0 $E2E_TRAY_PID 2>/dev/null && echo running || echo ended)): $(cat "$E2E_TMP/trayer.log"; xwininfo -root -tree | grep -c trayer)"
}

e2e_stop_tray() {
  kill "$E2E_TRAY_PID" 2>/dev/null
  wait "$E2E_TRAY_PID" 2>/dev/null
  e2e_wait 10 sh -c '! xwininfo -root -tree | grep -q "\"panel\": (\"panel\" \"trayer\")"'
}

e2e_tray_panel() { xwininfo -root -tree | grep -q '"panel": ("panel" "trayer")'; }

# The program starts with the signal handling a desktop session gives it, whatever this script
# inherited: under nohup or a background job, hang-ups and interrupts arrive ignored, and the
# program keeps an ignored signal ignored. env, unshare and sh all exec, so the PID is the program's.
e2e_start_program() {
  if [ -n "${E2E_STAT:-}" ]; then
    # In a mount namespace of its own that sees the steady file as /proc/stat.
    # shellcheck disable=SC2016  # expanded by the inner shell
    (cd "$E2E_TMP/app" && exec env --default-signal=HUP,INT,TERM unshare -m --propagation private \
      sh -c 'mount --bind "$0" /proc/stat && exec "$@"' "$E2E_STAT" ./velmora) >>"$E2E_LOG" 2>&1 &
  else
    (cd "$E2E_TMP/app" && exec env --default-signal=HUP,INT,TERM ./velmora) >>"$E2E_LOG" 2>&1 &
  fi
  E2E_PROGRAM_PID=$!
  E2E_PROGRAM_CODE=""
  E2E_PIDS+=("$E2E_PROGRAM_PID")
  e2e_input "start the program (pid $E2E_PROGRAM_PID)"
}

e2e_program_running() { kill -0 "$E2E_PROGRAM_PID" 2>/dev/null; }

# Waits for the program to end by itself and returns its exit code, or 124 when it is still
# running after 15 s.
e2e_wait_program_end() {
  e2e_wait 15 sh -c "! kill -0 $E2E_PROGRAM_PID" || return 124
  e2e_program_state >/dev/null
  return "$E2E_PROGRAM_CODE"
}

# The docked icon: "X Y W H" of the program's window inside the tray host, in root coordinates.
# Only the host's own subtree counts: the program's top-level windows come after it in the list.
e2e_tray_icon() {
  xwininfo -root -tree | awk '
    { match($0, /^ */); indent = RLENGTH }
    inpanel && indent <= panel { exit 1 }
    /"panel": \("panel" "trayer"\)/ { inpanel = 1; panel = indent; next }
    inpanel && /\("velmora" "velmora"\)/ {
      match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+/)
      split(substr($0, RSTART, RLENGTH), f, /[x+ ]+/)
      print f[5], f[6], f[1], f[2]; found = 1; exit
    }
    END { if (!found) exit 1 }'
}

# How many icons of the program the tray host holds.
e2e_tray_icons() {
  xwininfo -root -tree | awk '
    { match($0, /^ */); indent = RLENGTH }
    inpanel && indent <= panel { inpanel = 0 }
    /"panel": \("panel" "trayer"\)/ { inpanel = 1; panel = indent; next }
    inpanel && /\("velmora" "velmora"\)/ { n++ }
    END { print n + 0 }'
}

# The program's own windows anywhere in the tree (a window manager reparents them into its
# frames), less the icon docked in the tray host.
e2e_program_ids() {
  xwininfo -root -tree | awk '
    { match($0, /^ */); indent = RLENGTH }
    inpanel && indent <= panel { inpanel = 0 }
    /"panel": \("panel" "trayer"\)/ { inpanel = 1; panel = indent; next }
    !inpanel && /\("velmora" "velmora"\)/ { print $1 }'
}

# Mapped windows of the program: one "ID X Y W H<tab>TITLE" line each (client area, root
# coordinates).
e2e_program_windows() {
  local id
  for id in $(e2e_program_ids); do
    xwininfo -id "$id" | awk -v id="$id" '
      /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
      /^  Width:/ { w = $NF } /^  Height:/ { h = $NF }
      /Map State: IsViewable/ { viewable = 1 }
      /^xwininfo: Window id:/ { t = $0; sub(/^[^"]*"/, "", t); sub(/"$/, "", t) }
      END { if (viewable) printf "%s %s %s %s %s\t%s\n", id, x, y, w, h, t }'
  done
}

# The first mapped program window whose title matches the regular expression $1.
e2e_window() {
  e2e_program_windows | awk -F '\t' -v re="$1" '$2 ~ re { split($1, f, " "); print f[1]; found = 1; exit }
    END { if (!found) exit 1 }'
}

# Keeps every processor busy, so that the meters show a high load whatever the machine does.
e2e_load_cpu() {
  local i
  for i in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    E2E_PIDS+=("$!")
  done
}

# e2e_steady_reading PERCENT: the programs started after this read a /proc/stat whose counters
# grow at a steady PERCENT load (so the reading and the pictures stay the same from tick to
# tick, whatever the machine does). Needs root, as for the mount.
e2e_steady_reading() {
  E2E_STAT="$E2E_TMP/stat"
  python3 - "$E2E_STAT" "$1" <<'PY' &
import os, sys, time
path, percent = sys.argv[1], int(sys.argv[2])
busy = idle = 0
fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
while True:
    busy += percent
    idle += 100 - percent
    # Constant length, one write at the start: a reader that keeps the file open sees it whole.
    lines = ["%-5s%12d 0 0 %12d 0 0 0 0 0 0" % (name, busy * n, idle * n)
             for name, n in (("cpu", 2), ("cpu0", 1), ("cpu1", 1))]
    os.pwrite(fd, ("\n".join(lines) + "\nintr 0\nctxt 0\n").encode(), 0)
    time.sleep(0.1)
PY
  E2E_PIDS+=("$!")
  e2e_wait 20 test -s "$E2E_STAT" || e2e_fail "no steady /proc/stat"
}

# Writes the settings file from its lines, each ended by CR LF as the program writes them.
e2e_settings_lines() {
  local line
  for line in "$@"; do printf '%s\r\n' "$line"; done
}

e2e_shot() { import -window root "$1"; }

# e2e_count_colour FILE GEOMETRY #RRGGBB: how many pixels of exactly that colour lie in the
# region (WxH+X+Y).
e2e_count_colour() {
  convert "$1" -crop "$2" +repage -alpha off -depth 8 txt:- | grep -ci -- " $3 " || true
}

# Opens the tray icon's menu with a click of button $1 (1 left, 3 right).
e2e_open_tray_menu() {
  local x y w h
  read -r x y w h < <(e2e_tray_icon) || e2e_fail "no docked tray icon"
  e2e_input "click $((x + w / 2)),$((y + h / 2)) with button ${1:-1}"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "${1:-1}"
  e2e_wait 10 e2e_menu_open || e2e_fail "the tray menu did not open"
}

# The menu is an override-redirect top-level of the program with an empty title.
e2e_menu_open() {
  local id
  for id in $(e2e_program_ids); do
    xwininfo -id "$id" 2>/dev/null | grep -q "Override Redirect State: yes" &&
      xwininfo -id "$id" | grep -q 'IsViewable' && return 0
  done
  return 1
}

# Chooses a menu item with the keyboard: the keys as xdotool names them. Each key is pressed
# once the last one shows (the highlight moved, a submenu opened or closed, the menu went), so
# that no key reaches a menu that is not there yet.
e2e_menu_keys() {
  local key before
  e2e_wait 10 e2e_popups_steady || e2e_fail "the menu did not settle"
  before=$(e2e_popups)
  for key in "$@"; do
    e2e_input "key $key"
    xdotool key "$key"
    e2e_wait 10 e2e_popups_changed "$before" ||
      e2e_fail "the menu did not change after $key: $(e2e_popups | cut -d ' ' -f 1,2 | paste -sd ';')"
    e2e_wait 10 e2e_popups_steady || e2e_fail "the menu did not settle after $key"
    before=$(e2e_popups)
  done
}

# The open menus (any override-redirect window on the screen: the program's own menus and a
# panel's copy of them): one "ID WxH+X+Y CHECKSUM" line each, the checksum of its pixels.
e2e_popups() {
  local id
  for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | awk '/Override Redirect State: yes/ { o = 1 }
      /Map State: IsViewable/ { v = 1 } END { exit !(o && v) }' || continue
    echo "$id $(xwininfo -id "$id" | awk '/-geometry/ { print $2 }') $(import -window "$id" rgb:- 2>/dev/null | md5sum | cut -c 1-12)"
  done
}

e2e_popups_changed() { [ "$(e2e_popups)" != "$1" ]; }

# The menus look the same twice in a row: drawn, not being drawn.
e2e_popups_steady() {
  local first
  first=$(e2e_popups)
  sleep 0.1
  [ "$(e2e_popups)" = "$first" ]
}

# The settings file written after a run in which only the graph display was chosen.
e2e_graph_settings() {
  e2e_settings_lines '[settings]' scheck1=1 scheck2=0 scheck3=0 soption1=False soption2=True \
    soption3=False soption4=True soption5=False soption6=False soption7=False soption8=True \
    soption9=False soption10=False soption11=False soption12=False soption13=False \
    soption14=True soption15=False soption16=False soption17=False
}

# e2e_geometry ID: "X Y W H" of a window, in root coordinates.
e2e_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^  Width:/ { w = $NF } /^  Height:/ { h = $NF } END { print x, y, w, h }'
}

# How many pixels of the tray icon show a number icon's background (green, yellow or red), and
# how many its black digits: "BACKGROUND DIGITS".
e2e_number_icon_pixels() {
  local shot=$1 x y w h
  read -r x y w h < <(e2e_tray_icon) || return 1
  local region="${w}x${h}+${x}+${y}" background=0 c
  for c in '#00FF00' '#FFFF00' '#FF0000'; do
    background=$((background + $(e2e_count_colour "$shot" "$region" "$c")))
  done
  echo "$background $(e2e_count_colour "$shot" "$region" '#000000')"
}

# "X Y W H" of the frame the window manager drew around window $1: the client's place less the
# frame extents the manager gives it.
e2e_frame() {
  local x y w h l r t b
  read -r x y w h < <(e2e_geometry "$1")
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}

# A light window manager, for what only a manager shows (frames, the above-others state).
e2e_start_wm() {
  openbox >"$E2E_TMP/wm.log" 2>&1 &
  E2E_PIDS+=("$!")
  e2e_wait 10 e2e_wm_named ||
    e2e_fail "the window manager did not start on $DISPLAY: $(cat "$E2E_TMP/wm.log")"
}

# A window manager has announced itself: the root names its check window and that window its
# name, which the program reads to know the manager (the root's mark can come first).
e2e_wm_named() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') || return 1
  xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q '= "'
}
