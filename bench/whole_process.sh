#!/usr/bin/env bash
# Whole-process cost of the real program next to a widely used peer (conky), in one run, on a
# virtual display with a tray host. Run by hand, not in CI:
#   bash bench/whole_process.sh [seconds] [build dir]       (defaults: 60, build)
#   VELMORA_ONLY=1 bash bench/whole_process.sh ...           (skip the conky rows)
# Prints a Markdown table: CPU time as a share of one core over the measured window (from the
# scheduler's nanosecond run time, not clock ticks, which are too coarse for a process this
# idle), peak resident memory (VmHWM), resident memory at the end (VmRSS), its anonymous part,
# and the proportional set size (PSS: shared library pages divided among the processes that map
# them). Each process gets a few seconds to start before measuring.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
build=${2:-build}
warm=5
. scripts/deps.sh
velmora_install xvfb trayer conky-std x11-utils
if [ ! -x "$build/velmora" ]; then
  cmake --preset linux -B "$build" >/dev/null
  cmake --build "$build" --target velmora -j"$(nproc)"
fi

tmp=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$tmp"; }
trap cleanup EXIT

d=90; while [ -e /tmp/.X11-unix/X$d ]; do d=$((d + 1)); done
Xvfb :$d -screen 0 1024x768x24 -wr -nolisten tcp >/dev/null 2>&1 & pids+=($!)
export DISPLAY=:$d
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 & pids+=($!)
sleep 1

runns() { awk '{print $1}' "/proc/$1/schedstat"; }  # nanoseconds on a CPU, all threads
status() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }
pss() { awk '$1 == "Pss:" {print $2}' "/proc/$1/smaps_rollup"; }

# settings <file> <speed option> <mode option>: a Settings.inf choosing one speed and one mode.
settings() {
  {
    printf '[settings]\r\nscheck1=1\r\nscheck2=0\r\nscheck3=0\r\nsoption1=False\r\nsoption2=True\r\n'
    for i in 3 4 5; do [ "$i" = "$2" ] && v=True || v=False; printf 'soption%s=%s\r\n' "$i" "$v"; done
    for i in 6 7 8 9 10; do [ "$i" = "$3" ] && v=True || v=False; printf 'soption%s=%s\r\n' "$i" "$v"; done
    for i in 11 12 13 14 15 16 17; do [ "$i" = 14 ] && v=True || v=False; printf 'soption%s=%s\r\n' "$i" "$v"; done
  } > "$1"
}

# measure <label> <command...>: runs the command, measures it, stops it, prints a table row.
measure() {
  local label=$1; shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$warm"
  local t0; t0=$(runns "$pid")
  sleep "$secs"
  local t1; t1=$(runns "$pid")
  local hwm rss anon p
  hwm=$(status "$pid" VmHWM); rss=$(status "$pid" VmRSS); anon=$(status "$pid" RssAnon); p=$(pss "$pid")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  awk -v l="$label" -v a="$t0" -v b="$t1" -v s="$secs" -v h="$hwm" -v r="$rss" -v an="$anon" \
    -v p="$p" 'BEGIN { printf "| %s | %.3f%% | %.1f MB | %.1f MB | %.1f MB | %.1f MB |\n",
                       l, 100 * (b - a) / 1e9 / s, h / 1024, r / 1024, an / 1024, p / 1024 }'
}

mkdir -p "$tmp/graph" "$tmp/number"
cp "$build/velmora" "$tmp/graph/"; settings "$tmp/graph/Settings.inf" 3 8
cp "$build/velmora" "$tmp/number/"; settings "$tmp/number/Settings.inf" 4 10
cat > "$tmp/conky1.conf" <<'CONF'
conky.config = { out_to_x = true, own_window = true, update_interval = 1, double_buffer = true }
conky.text = [[CPU ${cpu cpu0}%]]
CONF
sed 's/update_interval = 1/update_interval = 0.5/' "$tmp/conky1.conf" > "$tmp/conky05.conf"

echo "Measured over ${secs} s after ${warm} s of start-up, $(nproc) cores, $(date -u +%F), $build/velmora."
echo
echo "| process | CPU (share of one core) | peak RSS | steady RSS | of it anonymous | PSS |"
echo "|---|---|---|---|---|---|"
measure "velmora, 0.5 s, graph window" "$tmp/graph/velmora"
[ -n "${VELMORA_ONLY:-}" ] || measure "conky, 0.5 s, one CPU line" conky -c "$tmp/conky05.conf"
measure "velmora, 1 s, number window" "$tmp/number/velmora"
[ -n "${VELMORA_ONLY:-}" ] || measure "conky, 1 s, one CPU line" conky -c "$tmp/conky1.conf"
