#!/usr/bin/env bash
# Whole-process cost of the program next to its peers, all in ONE run, side by side, each reading
# the same fake steady load (2% -> 25% -> 2% over 20 s) from a generated /proc/stat bind-mounted
# in its own private mount namespace, on one virtual display with one tray host. Run by hand as
# root, not in CI:
#   bash bench/whole_process.sh [seconds] [build dir]     (defaults: 120, build)
#   SHORT=1 bash bench/whole_process.sh                   (a 10 s smoke check)
#   BUSY=1 bash bench/whole_process.sh ...                (two busy-loop workers run beside)
#   CLIENTS="velmora-tray conky-1s" bash bench/whole_process.sh ...   (a subset)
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
# Prints a Markdown table that README.md takes as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
secs=${1:-120}
build=${2:-build}
[ -n "${SHORT:-}" ] && secs=10
warm=${WARM:-8}
all_clients="velmora-tray velmora-number velmora-graph conky-1s conky-0.5s wmcpuload bare-qt"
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
  if [ -n "${KEEP:-}" ]; then echo "kept $tmp" >&2; else rm -rf "$tmp"; fi
}
trap cleanup EXIT

# The fake load, shared by every client.
python3 bench/whole_process/fake_stat.py "$tmp/stat" "$(nproc)" & pids+=($!)
for _ in $(seq 50); do [ -s "$tmp/stat" ] && break; sleep 0.1; done

# The bare Qt tray program, built once into the build folder.
bare=$build/bench_bare_tray
if [[ " $clients " == *" bare-qt "* ]] &&
   { [ ! -x "$bare" ] || [ bench/whole_process/bare_tray.cpp -nt "$bare" ]; }; then
  # shellcheck disable=SC2046  # the compiler and linker flags are words of their own
  g++ -O2 -fPIC -std=c++17 bench/whole_process/bare_tray.cpp \
    $(pkg-config --cflags --libs Qt6Widgets) -o "$bare"
fi

d=120; while [ -e /tmp/.X11-unix/X$d ] || [ -e /tmp/.X$d-lock ]; do d=$((d + 1)); done
Xvfb :$d -screen 0 1024x768x24 -dpi 96 -wr -noreset -nolisten tcp >/dev/null 2>&1 & pids+=($!)
export DISPLAY=:$d
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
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

conky_conf() {
  cat > "$tmp/conky-$1.conf" <<CONF
conky.config = { out_to_x = true, own_window = true, update_interval = $1, double_buffer = true,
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
label_of[velmora-tray]="velmora, 1 s, tray icon only"
label_of[velmora-number]="velmora, 1 s, number window"
label_of[velmora-graph]="velmora, 0.5 s, graph window"
label_of[conky-1s]="conky, 1 s, one CPU line"
label_of[conky-0.5s]="conky, 0.5 s, one CPU line"
label_of[wmcpuload]="wmcpuload, 1 s"
label_of[bare-qt]="bare Qt 6 tray program, 1 s"

# The settings of each of the program's modes: speed, display mode, tray only, position.
velmora_mode() {
  case $1 in
    velmora-tray) echo 4 10 1 14 ;;
    velmora-number) echo 4 10 0 13 ;;   # upper left
    velmora-graph) echo 3 8 0 14 ;;     # upper centre: both windows in full view
  esac
}

start_client() {
  case $1 in
    velmora-*)
      read -r -a mode < <(velmora_mode "$1")
      velmora_dir "$1" "${mode[@]}"
      XDG_RUNTIME_DIR=$tmp/$1/run XDG_CONFIG_HOME=$tmp/$1/config in_ns "$tmp/$1" ./velmora ;;
    conky-1s) conky_conf 1; in_ns "$tmp" conky -c "$tmp/conky-1.conf" ;;
    conky-0.5s) conky_conf 0.5; in_ns "$tmp" conky -c "$tmp/conky-0.5.conf" ;;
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
declare -A before
for c in $clients; do
  kill -0 "${pid_of[$c]}" 2>/dev/null || { echo "$c ended during start-up" >&2; exit 1; }
  before[$c]=$(snapshot "${pid_of[$c]}")
done
sleep "$secs"
[ -n "${SHOT:-}" ] && import -window root "$SHOT"
rows=()
for c in $clients; do
  p=${pid_of[$c]}
  kill -0 "$p" 2>/dev/null || { echo "$c ended while measured" >&2; exit 1; }
  rows+=("$(awk -v l="${label_of[$c]}" -v s="$secs" -v a="${before[$c]}" -v b="$(snapshot "$p")" \
    -v m="$(memory "$p")" 'BEGIN {
      split(a, x, " "); split(b, y, " "); split(m, k, " ")
      ns = y[1] - x[1]; ut = y[2] - x[2]; st = y[3] - x[3]
      cpu = 100 * ns / 1e9 / s
      us = (ut + st > 0) ? cpu * ut / (ut + st) : cpu
      sy = cpu - us; if (sy < 0) sy = 0
      printf "| %s | %.3f%% | %.3f%% | %.3f%% | %.1f | %.1f | %.1f | %.1f MB | %.1f MB | %.1f MB |",
             l, cpu, us, sy, (y[4] - x[4]) / s, (y[5] - x[5]) / s, (y[6] - x[6]) / s,
             k[1] / 1024, k[2] / 1024, k[3] / 1024 }')")
done

load=$(cut -d ' ' -f 1-3 /proc/loadavg)
echo "Side by side over ${secs} s after ${warm} s of start-up, $(nproc) cores, load average $load" \
  "at the end${BUSY:+, two busy-loop workers beside}, $(date -u +%F), $build/velmora. CPU is the" \
  "run time of all threads as a share of one core."
echo
echo "| client | CPU | user | system | minor faults/s | wake-ups/s | reads+writes/s | RSS | private | anonymous |"
echo "|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"

[ -n "${INSTRUCTIONS:-}" ] || exit 0
# ---- user-space instructions under callgrind (exact and repeatable, unlike run time)
velmora_install valgrind
for c in $clients; do kill "${pid_of[$c]}" 2>/dev/null || true; done
cg_secs=${INSTRUCTION_SECS:-60}
[ -n "${SHORT:-}" ] && cg_secs=10
cg_clients="velmora-tray velmora-number velmora-graph bare-qt"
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
# Past the start and one whole cycle of the fake load (each number icon is converted once).
sleep "${INSTRUCTION_WARM:-25}"
for c in $cg_clients; do callgrind_control --zero "${cg_pid[$c]}" >/dev/null 2>&1; done
sleep "$cg_secs"
for c in $cg_clients; do callgrind_control --dump=steady "${cg_pid[$c]}" >/dev/null 2>&1; done
sleep 1
echo
echo "User-space instructions under callgrind, side by side: from start to the icon docked, and"
echo "per second over ${cg_secs} s of steady state."
echo
echo "| client | instructions to docked icon | instructions/s, steady |"
echo "|---|---|---|"
for c in $cg_clients; do
  steady=$(cg_total "$c")
  awk -v l="${label_of[$c]}" -v d="${cg_docked[$c]:-}" -v t="$steady" -v s="$cg_secs" 'BEGIN {
    printf "| %s | %s | %s |\n", l, (d == "" ? "not docked" : sprintf("%.0f M", d / 1e6)),
           sprintf("%.0f k", t / s / 1e3) }'
done
