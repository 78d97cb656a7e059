#!/usr/bin/env bash
# Whole-process cost of the program next to its peers, all in ONE run, side by side, each reading
# the same fake load from a generated 2-CPU /proc/stat (the same on every machine) bind-mounted
# in its own private mount namespace, on one virtual display with one tray host. Run by hand as
# root, not in CI:
#   bash bench/whole_process.sh [seconds] [build dir]     (defaults: 120, build)
#   SHORT=1 bash bench/whole_process.sh                   (a 10 s smoke check)
#   BUSY=1 bash bench/whole_process.sh ...                (two busy-loop workers run beside)
#   PROFILE=sweep ...    the load in stairs of 1% a second, 0% -> 100% -> 0% over 200 s, with
#                        one whole sweep before the measured window (every reading shown once
#                        before, so memory that grows with the readings seen shows as growth);
#                        default PROFILE=steady: 2% -> 25% -> 2% over 20 s
#   DISPLAY_FROM=N ...   the first X display number to try (default 120); a display is taken
#                        only when its lock file names the server this run started
#   CLIENTS="velmora-tray-1s conky-1s" bash bench/whole_process.sh ...   (a subset)
#   SHOT=/tmp/shot.png ...                                (a screenshot at the end, to check)
#   INSTRUCTIONS=1 ...   then, under callgrind, the program's three modes and the bare Qt program
#                        side by side: user-space instructions from start to the icon docked, and
#                        per second in steady state (over INSTRUCTION_SECS, default 60; slow)
#
# Per client, over the measured window and summed over ALL its threads:
#   CPU        run time as a share of one core: the scheduler's nanosecond run time of every
#              task (/proc/PID/task/*/schedstat), split into user and system by the ratio of
#              utime to stime (/proc/PID/stat, which counts ended threads too)
#   faults/s   minor page faults (/proc/PID/stat, all threads)
#   wake-ups/s voluntary + involuntary context switches of every task (/proc/PID/task/*/status)
#   reads+writes/s  read and write system calls (/proc/PID/io: /proc/stat reads, X traffic)
#   RSS, private (Private_Clean + Private_Dirty) and anonymous memory at the end
#              (/proc/PID/smaps_rollup); private and RSS depend on what else maps the same
#              libraries, anonymous is the process's own
#   grown      anonymous memory at the end less that at the start of the measured window
# Clients (the default is all): velmora-<mode>-<speed> for the modes tray (icon only), number,
# graph, bigbar, littlebar and littlegraph (little bar with graph) at the speeds 0.5s, 1s and 2s;
# conky-0.5s, conky-1s, conky-2s; wmcpuload; bare-qt (bench/whole_process/bare_tray.cpp).
# Prints Markdown tables that README.md takes as they are: the measurements, then each client
# against conky at the same interval, with the program's goals (met or not) and its memory
# against the bare Qt program's.
#   WINE=1 ...   then velmora.exe (graph window, 0.5 s) and a minimal Win32 tray program
#                (bench/whole_process/bare_tray_win32.cpp, its icon and tooltip changed at the
#                same rate) side by side under Wine, each process alone (WINE_SECS, default 60)
#
# README.md's figures ("Cost and accuracy"), on a machine busy with other desktop tests, were
# measured with exactly these commands (as root, in the source tree, one after the other):
#   cmake --preset linux && cmake --build --preset linux -j6         (build/velmora, RelWithDebInfo)
#   cmake --preset windows && cmake --build build-windows --target velmora -j4
#   DISPLAY_FROM=500 WINE=1 INSTRUCTIONS=1 PROFILE=steady bash bench/whole_process.sh 150
#   DISPLAY_FROM=500 PROFILE=steady bash bench/whole_process.sh 150      (twice more)
#   DISPLAY_FROM=500 PROFILE=sweep bash bench/whole_process.sh 150       (twice)
# A quiet re-run that ends within 15 minutes (steady with Wine and callgrind, then one sweep):
#   WINE=1 INSTRUCTIONS=1 PROFILE=steady bash bench/whole_process.sh 120 &&
#     PROFILE=sweep bash bench/whole_process.sh 120
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
secs=${1:-120}
build=${2:-build}
[ -n "${SHORT:-}" ] && secs=10
profile=${PROFILE:-steady}
case $profile in
  steady) cycle=20 ;;
  sweep) cycle=200 ;;
  *) echo "unknown PROFILE $profile (steady, sweep)" >&2; exit 1 ;;
esac
# The sweep's start-up window holds one whole sweep.
if [ "$profile" = sweep ]; then warm=${WARM:-$((cycle + 8))}; else warm=${WARM:-8}; fi
# The program in each of its six modes (tray icon only and the five meter windows) at each of
# its three speeds, conky at each speed, wmcpuload and the bare Qt program.
speeds="0.5s 1s 2s"
modes="tray number graph bigbar littlebar littlegraph"
all_clients=""
for m in $modes; do for v in $speeds; do all_clients+="velmora-$m-$v "; done; done
all_clients+="conky-0.5s conky-1s conky-2s wmcpuload bare-qt"
clients=${CLIENTS:-$all_clients}
[ "$(id -u)" -eq 0 ] || { echo "run as root: each client gets its own mount namespace" >&2; exit 1; }
. scripts/deps.sh
velmora_install xvfb trayer conky-std wmcpuload x11-utils qt6-base-dev pkg-config python3
if [ ! -x "$build/velmora" ]; then
  cmake --preset linux -B "$build" >/dev/null
  cmake --build "$build" --target velmora -j2
fi

tmp=$(mktemp -d /tmp/velmora-bench.XXXXXX)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  # The Wine server of this run's own prefix, when there is one.
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "${KEEP:-}" ]; then echo "kept $tmp" >&2; else rm -rf "$tmp"; fi
}
trap cleanup EXIT

# The fake load, shared by every client.
cpus=2  # fixed, so that figures from machines of any size compare
python3 bench/whole_process/fake_stat.py "$tmp/stat" "$cpus" "$profile" & pids+=($!)
for _ in $(seq 50); do [ -s "$tmp/stat" ] && break; sleep 0.1; done

# The bare Qt tray program, built once into the build folder.
bare=$build/bench_bare_tray
if [[ " $clients " == *" bare-qt "* ]] &&
   { [ ! -x "$bare" ] || [ bench/whole_process/bare_tray.cpp -nt "$bare" ]; }; then
  # shellcheck disable=SC2046  # the compiler and linker flags are words of their own
  g++ -O2 -fPIC -std=c++17 bench/whole_process/bare_tray.cpp \
    $(pkg-config --cflags --libs Qt6Widgets) -o "$bare"
fi

# A display of this run's own: a free number, taken only when its lock file holds the PID of the
# server started here (two servers started at once on one number: one of them gives up).
start_display() {
  local n p from=${DISPLAY_FROM:-120}
  for n in $(seq "$from" $((from + 60))); do
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then continue; fi
    Xvfb ":$n" -screen 0 1024x768x24 -dpi 96 -wr -noreset -nolisten tcp >/dev/null 2>&1 &
    p=$!
    for _ in $(seq 100); do
      if [ "$( { tr -d ' ' <"/tmp/.X$n-lock"; } 2>/dev/null)" = "$p" ] &&
         xwininfo -display ":$n" -root >/dev/null 2>&1; then
        pids+=("$p")
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$p" 2>/dev/null || break
      sleep 0.1
    done
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  echo "no X display of our own could be started" >&2
  return 1
}
start_display
trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 50); do xwininfo -root -tree | grep -q '"panel": ("panel" "trayer")' && break; sleep 0.1; done

if [ -n "${BUSY:-}" ]; then
  for _ in 1 2; do sh -c 'while :; do :; done' & pids+=($!); done
fi

# settings <file> <speed option> <mode option> <tray only 0|1> <position option>: a Settings.inf
# choosing them.
settings() {
  {
    printf '[settings]\r\nscheck1=1\r\nscheck2=0\r\nscheck3=%s\r\nsoption1=False\r\nsoption2=True\r\n' "$4"
    for i in 3 4 5; do [ "$i" = "$2" ] && v=True || v=False; printf 'soption%s=%s\r\n' "$i" "$v"; done
    for i in 6 7 8 9 10; do [ "$i" = "$3" ] && v=True || v=False; printf 'soption%s=%s\r\n' "$i" "$v"; done
    for i in 11 12 13 14 15 16 17; do [ "$i" = "$5" ] && v=True || v=False; printf 'soption%s=%s\r\n' "$i" "$v"; done
  } > "$1"
}

# velmora_dir <name> <speed> <mode> <tray only> <position>: a copy of the program with its own settings and
# its own runtime folder (one program per runtime folder).
velmora_dir() {
  mkdir -p "$tmp/$1/run" "$tmp/$1/config"
  chmod 700 "$tmp/$1/run"
  cp "$build/velmora" "$tmp/$1/"
  settings "$tmp/$1/Settings.inf" "$2" "$3" "$4" "$5"
}

# conky_conf <interval>s: conky showing one CPU line every <interval> seconds.
conky_conf() {
  cat > "$tmp/conky-$1.conf" <<CONF
conky.config = { out_to_x = true, own_window = true, update_interval = ${1%s}, double_buffer = true,
                 total_run_times = 0, background = false }
conky.text = [[CPU \${cpu cpu0}%]]
CONF
}

# in_ns <dir> <command...>: runs the command in <dir>, in a mount namespace of its own where
# /proc/stat is the fake file (unshare and sh exec, so $! is the client's PID).
in_ns() {
  local dir=$1; shift
  # shellcheck disable=SC2016  # $0 and $@ belong to the inner shell
  (cd "$dir" && exec unshare -m --propagation private \
    sh -c 'mount --bind "$0" /proc/stat && exec "$@"' "$tmp/stat" "$@") >/dev/null 2>&1 &
  pids+=($!)
  last_pid=$!
}

declare -A pid_of label_of
declare -A mode_label=([tray]="tray icon only" [number]="number window" [graph]="graph window"
  [bigbar]="big bar window" [littlebar]="little bar window" [littlegraph]="little bar with graph window")
for m in $modes; do
  for v in $speeds; do label_of[velmora-$m-$v]="velmora, ${v%s} s, ${mode_label[$m]}"; done
done
for v in $speeds; do label_of[conky-$v]="conky, ${v%s} s, one CPU line"; done
label_of[wmcpuload]="wmcpuload, 1 s"
label_of[bare-qt]="bare Qt 6 tray program, 1 s"

# The settings of velmora-<mode>-<speed>: speed, display mode, tray only, position. Each mode
# has a place of its own (the three speeds of one mode lie on each other), away from the tray.
velmora_mode() {
  local m=${1#velmora-} speed
  case ${m##*-} in 0.5s) speed=3 ;; 1s) speed=4 ;; 2s) speed=5 ;; esac
  case ${m%-*} in
    tray) echo "$speed" 10 1 14 ;;
    number) echo "$speed" 10 0 13 ;;      # upper left
    graph) echo "$speed" 8 0 14 ;;        # upper centre
    bigbar) echo "$speed" 6 0 12 ;;       # upper right
    littlebar) echo "$speed" 7 0 16 ;;    # lower left
    littlegraph) echo "$speed" 9 0 11 ;;  # centre
  esac
}

start_client() {
  case $1 in
    velmora-*)
      read -r -a mode < <(velmora_mode "$1")
      velmora_dir "$1" "${mode[@]}"
      XDG_RUNTIME_DIR=$tmp/$1/run XDG_CONFIG_HOME=$tmp/$1/config in_ns "$tmp/$1" ./velmora ;;
    conky-*) conky_conf "${1#conky-}"; in_ns "$tmp" conky -c "$tmp/conky-${1#conky-}.conf" ;;
    wmcpuload) in_ns "$tmp" wmcpuload -i 1 ;;
    bare-qt) in_ns "$tmp" "$root/$bare" ;;
  esac
}

# snapshot <pid>: "run_ns utime stime minflt switches" now, all threads.
snapshot() {
  local p=$1 ns=0 sw=0 t
  for t in /proc/"$p"/task/*; do
    ns=$((ns + $(awk '{print $1}' "$t/schedstat" 2>/dev/null || echo 0)))
    sw=$((sw + $(awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ {s += $2} END {print s + 0}' \
      "$t/status" 2>/dev/null || echo 0)))
  done
  # Fields after the command name (which may hold blanks): minflt is field 10, utime 14, stime 15.
  local rest; rest=$(sed 's/^.*) //' "/proc/$p/stat")
  read -r -a f <<<"$rest"
  # read and write system calls of the whole process (ended threads included)
  local io; io=$(awk '$1 == "syscr:" || $1 == "syscw:" {n += $2} END {print n + 0}' "/proc/$p/io")
  echo "$ns ${f[11]} ${f[12]} ${f[7]} $sw $io"
}

memory() {
  awk '$1 == "Rss:" {r = $2} $1 == "Private_Clean:" || $1 == "Private_Dirty:" {p += $2}
       $1 == "Anonymous:" {a = $2} END {print r, p, a}' "/proc/$1/smaps_rollup"
}

for c in $clients; do
  [ -n "${label_of[$c]:-}" ] || { echo "unknown client $c (known: $all_clients)" >&2; exit 1; }
  start_client "$c"
  pid_of[$c]=$last_pid
done
sleep "$warm"
declare -A before anon_before
for c in $clients; do
  kill -0 "${pid_of[$c]}" 2>/dev/null || { echo "$c ended during start-up" >&2; exit 1; }
  before[$c]=$(snapshot "${pid_of[$c]}")
  anon_before[$c]=$(memory "${pid_of[$c]}" | cut -d ' ' -f 3)
done
load0=$(cut -d ' ' -f 1-3 /proc/loadavg)
sleep "$secs"
[ -n "${SHOT:-}" ] && import -window root "$SHOT"
rows=()
declare -A cpu_of wake_of anon_of rss_of grown_of
for c in $clients; do
  p=${pid_of[$c]}
  kill -0 "$p" 2>/dev/null || { echo "$c ended while measured" >&2; exit 1; }
  row=$(awk -v l="${label_of[$c]}" -v s="$secs" -v a="${before[$c]}" -v b="$(snapshot "$p")" \
    -v m="$(memory "$p")" -v g="${anon_before[$c]}" 'BEGIN {
      split(a, x, " "); split(b, y, " "); split(m, k, " ")
      ns = y[1] - x[1]; ut = y[2] - x[2]; st = y[3] - x[3]
      cpu = 100 * ns / 1e9 / s
      us = (ut + st > 0) ? cpu * ut / (ut + st) : cpu
      sy = cpu - us; if (sy < 0) sy = 0
      printf "%.6f %.1f %.2f %.2f %.2f | %s | %.3f%% | %.3f%% | %.3f%% | %.1f | %.1f | %.1f | %.1f MB | %.1f MB | %.2f MB | %+.2f MB |",
             cpu, (y[5] - x[5]) / s, k[3] / 1024, k[1] / 1024, (k[3] - g) / 1024,
             l, cpu, us, sy, (y[4] - x[4]) / s, (y[5] - x[5]) / s, (y[6] - x[6]) / s,
             k[1] / 1024, k[2] / 1024, k[3] / 1024, (k[3] - g) / 1024 }')
  read -r cpu wake anon rss grown _ <<<"$row"
  cpu_of[$c]=$cpu wake_of[$c]=$wake anon_of[$c]=$anon rss_of[$c]=$rss grown_of[$c]=$grown
  rows+=("| ${row#*| }")
done

load=$(cut -d ' ' -f 1-3 /proc/loadavg)
case $profile in
  steady) shape="a steady 2-25% load" ;;
  sweep) shape="a load sweeping 0-100-0% in 200 s (one whole sweep before)" ;;
esac
echo "Side by side over ${secs} s after ${warm} s of start-up, $shape on a fake $cpus-CPU" \
  "/proc/stat, $(nproc) cores, load average $load0 at the start and $load at the end${BUSY:+, two busy-loop workers beside}," \
  "$(date -u +%F), $build/velmora. CPU is the run time of all threads as a share of one core."
echo
echo "| client | CPU | user | system | minor faults/s | wake-ups/s | reads+writes/s | RSS | private | anonymous | grown |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"

# Each client against conky at its own interval and against the bare Qt program's memory, when
# they ran, with the program's goals: CPU at most conky's at every speed in every mode, at most
# 0.5x for the tray icon alone, 0.8x for the number window at 1 s, 0.9x for the graph and the
# little bar with graph at 0.5 s; anonymous memory within 0.5 MB of the bare Qt program's,
# resident within 1 MB of it.
conky_at() {
  case $1 in *-0.5s) echo conky-0.5s ;; *-2s) echo conky-2s ;; *) echo conky-1s ;; esac
}
cpu_goal() {
  case $1 in
    velmora-tray-*) echo 0.50 ;;
    velmora-number-1s) echo 0.80 ;;
    velmora-graph-0.5s | velmora-littlegraph-0.5s) echo 0.90 ;;
    velmora-*) echo 1.00 ;;
  esac
}
echo
echo "| client | CPU / conky's at the same interval | goal | wake-ups/s | anonymous | anonymous - bare Qt's | grown | RSS - bare Qt's |"
echo "|---|---|---|---|---|---|---|---|"
for c in $clients; do
  awk -v l="${label_of[$c]}" -v c="${cpu_of[$c]}" -v r="${cpu_of[$(conky_at "$c")]:-}" \
    -v goal="$(cpu_goal "$c")" -v w="${wake_of[$c]}" -v a="${anon_of[$c]}" \
    -v ba="${anon_of[bare-qt]:-}" -v g="${grown_of[$c]}" -v rss="${rss_of[$c]}" \
    -v br="${rss_of[bare-qt]:-}" -v velmora="$([[ $c == velmora-* ]] && echo 1)" 'BEGIN {
    ratio = (r > 0 ? sprintf("%.2f", c / r) : "-")
    verdict = ""
    if (goal != "" && r > 0) verdict = sprintf("%.2f", c / r) + 0 <= goal + 0 ? "met" : "not met"
    mem = "-"; res = "-"
    if (ba != "") {
      mem = sprintf("%+.2f MB", a - ba); res = sprintf("%+.1f MB", rss - br)
      if (velmora) {
        mem = mem (a - ba <= 0.5 ? " (met)" : " (not met)")
        res = res (rss - br <= 1.0 ? " (met)" : " (not met)")
      }
    }
    printf "| %s | %s | %s | %.1f | %.2f MB | %s | %+.2f MB | %s |\n", l, ratio,
           (goal == "" ? "-" : "<= " goal (verdict == "" ? "" : ": " verdict)), w, a, mem, g, res }'
done

# ---- under Wine: velmora.exe beside a minimal Win32 tray program, on the machine's own load
# (Wine takes the idle time from /proc/uptime, so a fake /proc/stat would not reach it)
if [ -n "${WINE:-}" ]; then
  velmora_install wine wine64 g++-mingw-w64-x86-64-posix
  for c in $clients; do kill "${pid_of[$c]}" 2>/dev/null || true; done
  winbuild=${WIN_BUILD:-build-windows}
  if [ ! -x "$winbuild/velmora.exe" ]; then
    cmake --preset windows -B "$winbuild" >/dev/null
    cmake --build "$winbuild" --target velmora -j2
  fi
  mkdir -p "$tmp/wine-velmora" "$tmp/wine-bare"
  cp "$winbuild/velmora.exe" "$tmp/wine-velmora/"
  read -r -a mode < <(velmora_mode velmora-graph-0.5s)
  settings "$tmp/wine-velmora/Settings.inf" "${mode[@]}"
  x86_64-w64-mingw32-g++-posix -O2 -municode -mwindows -static \
    bench/whole_process/bare_tray_win32.cpp -o "$tmp/wine-bare/bare_tray_win32.exe"
  export WINEPREFIX=$tmp/wineprefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  # Wine's own desktop with a taskbar, whose notification area takes both icons.
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768 /f >/dev/null 2>&1
  wineserver -w
  wineserver -p
  wine_secs=${WINE_SECS:-60}
  [ -n "${SHORT:-}" ] && wine_secs=10
  (cd "$tmp/wine-velmora" && exec wine ./velmora.exe) >/dev/null 2>&1 & pids+=($!)
  wine_velmora=$!
  (cd "$tmp/wine-bare" && exec wine ./bare_tray_win32.exe 500) >/dev/null 2>&1 & pids+=($!)
  wine_bare=$!
  sleep "${WINE_WARM:-15}"
  for p in "$wine_velmora" "$wine_bare"; do
    kill -0 "$p" 2>/dev/null || { echo "a Wine client ended during start-up" >&2; exit 1; }
  done
  wv0=$(snapshot "$wine_velmora") wb0=$(snapshot "$wine_bare")
  sleep "$wine_secs"
  wv1=$(snapshot "$wine_velmora") wb1=$(snapshot "$wine_bare")
  echo
  echo "Under Wine ($(wine --version 2>/dev/null)), side by side over ${wine_secs} s after" \
    "${WINE_WARM:-15} s of start-up, each program's own process (not the Wine server's nor the" \
    "desktop's), on the machine's own load."
  echo
  echo "| client | CPU | wake-ups/s | CPU / the minimal program's (goal <= 1.5) |"
  echo "|---|---|---|---|"
  awk -v a="$wv0" -v b="$wv1" -v c="$wb0" -v d="$wb1" -v s="$wine_secs" 'BEGIN {
    split(a, x, " "); split(b, y, " "); split(c, u, " "); split(d, v, " ")
    cv = 100 * (y[1] - x[1]) / 1e9 / s; cb = 100 * (v[1] - u[1]) / 1e9 / s
    printf "| velmora.exe, 0.5 s, graph window | %.3f%% | %.1f | %s |\n", cv, (y[5] - x[5]) / s,
           (cb > 0 ? sprintf("%.2f", cv / cb) : "-")
    printf "| minimal Win32 tray program, 0.5 s | %.3f%% | %.1f | 1.00 |\n", cb, (v[5] - u[5]) / s }'
  kill "$wine_velmora" "$wine_bare" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
fi

[ -n "${INSTRUCTIONS:-}" ] || exit 0
# ---- user-space instructions under callgrind (exact and repeatable, unlike run time)
velmora_install valgrind
for c in $clients; do kill "${pid_of[$c]}" 2>/dev/null || true; done
cg_secs=${INSTRUCTION_SECS:-60}
[ -n "${SHORT:-}" ] && cg_secs=10
cg_clients="velmora-tray-1s velmora-number-1s velmora-graph-0.5s bare-qt"
declare -A cg_pid cg_docked
for c in $cg_clients; do
  d=cg-$c
  case $c in
    velmora-*)
      read -r -a mode < <(velmora_mode "$c")
      velmora_dir "$d" "${mode[@]}"
      XDG_RUNTIME_DIR=$tmp/$d/run XDG_CONFIG_HOME=$tmp/$d/config in_ns "$tmp/$d" \
        valgrind --tool=callgrind --callgrind-out-file="$tmp/$d/cg.out" ./velmora ;;
    bare-qt)
      mkdir -p "$tmp/$d"
      in_ns "$tmp/$d" valgrind --tool=callgrind --callgrind-out-file="$tmp/$d/cg.out" "$root/$bare" ;;
  esac
  cg_pid[$c]=$last_pid
done
# Totals of the newest dump a client wrote.
cg_total() {
  local newest
  newest=$(find "$tmp/cg-$1" -maxdepth 1 -name 'cg.out*' -printf '%T@ %p\n' | sort -n | tail -n 1 | cut -d ' ' -f 2-)
  awk '/^(summary|totals):/ {print $2; exit}' "$newest"
}
# Docked: a window in trayer's panel whose _NET_WM_PID is the client's.
for _ in $(seq 1200); do
  for id in $(xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ {p = 1; next}
                                          p && $1 ~ /^0x/ {print $1}'); do
    wpid=$(xprop -id "$id" _NET_WM_PID 2>/dev/null | awk '{print $NF}')
    for c in $cg_clients; do
      if [ "${cg_pid[$c]}" = "$wpid" ] && [ -z "${cg_docked[$c]:-}" ]; then
        callgrind_control --dump=docked "$wpid" >/dev/null 2>&1
        sleep 0.5
        cg_docked[$c]=$(cg_total "$c")
      fi
    done
  done
  all=1; for c in $cg_clients; do [ -n "${cg_docked[$c]:-}" ] || all=; done
  [ -n "$all" ] && break
  sleep 0.1
done
# Past the start and one whole cycle of the fake load.
sleep "${INSTRUCTION_WARM:-$((cycle + 5))}"
for c in $cg_clients; do callgrind_control --zero "${cg_pid[$c]}" >/dev/null 2>&1; done
sleep "$cg_secs"
for c in $cg_clients; do callgrind_control --dump=steady "${cg_pid[$c]}" >/dev/null 2>&1; done
sleep 1
echo
echo "User-space instructions under callgrind, side by side: from start to the icon docked, and"
echo "per second over ${cg_secs} s of steady state."
echo
echo "| client | instructions to docked icon | / the bare Qt program's (goal <= 1.05) | instructions/s, steady |"
echo "|---|---|---|---|"
for c in $cg_clients; do
  steady=$(cg_total "$c")
  awk -v l="${label_of[$c]}" -v d="${cg_docked[$c]:-}" -v b="${cg_docked[bare-qt]:-}" \
    -v t="$steady" -v s="$cg_secs" 'BEGIN {
    printf "| %s | %s | %s | %s |\n", l, (d == "" ? "not docked" : sprintf("%.1f M", d / 1e6)),
           (d == "" || b == "" ? "-" : sprintf("%.3f", d / b)), sprintf("%.0f k", t / s / 1e3) }'
done
