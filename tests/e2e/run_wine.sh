#!/usr/bin/env bash
# The Windows build, tested under Wine on a virtual screen:
#   1. builds build-windows/ with MinGW-w64 (velmora.exe, the test programs);
#   2. runs every GoogleTest program through ctest with Wine as the emulator (the portable
#      core, and tests/win32: registry, kernel query, profile reader, files, the Win32 back end),
#      and the Win32 placement tests once more at 144, 192 and 288 DPI on a 1280 x 800 screen;
#   3. runs the real velmora.exe end to end (tests/e2e/windows/tests.sh), driven with xdotool
#      and checked by screenshot pixels, files and the registry; then the setup program and the
#      portable zip that cpack makes (tests/e2e/windows/setup_tests.sh).
# One fresh Wine prefix per run, with a virtual desktop so that exit codes come back; everything
# started here is stopped again. Prints one line per test and "N passed, M failed".
#   bash tests/e2e/run_wine.sh
# Environment: VELMORA_WIN_BUILD (build folder, default build-windows), VELMORA_E2E_ONLY=1
# (skip the build and ctest), VELMORA_E2E_FILTER (only end-to-end tests matching this pattern),
# VELMORA_E2E_DISPLAY (the first X display number to try, default 91),
# VELMORA_E2E_WINEDEBUG (Wine's debug channels for velmora.exe, e.g. +timestamp,+menu,+msg; its
# output is kept beside the screenshots when a test fails), VELMORA_E2E_REPEAT (run each chosen
# end-to-end test that many times, to look for a test that fails only now and then).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${VELMORA_WIN_BUILD:-$root/build-windows}"
# shellcheck source=scripts/deps.sh
. "$root/scripts/deps.sh"
velmora_install cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine wine64 xvfb \
  xdotool imagemagick fonts-liberation nsis unzip binutils

if [ "${VELMORA_E2E_ONLY:-0}" != 1 ]; then
  echo "--- build ($build)"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)"
  # The setup program and the portable zip, for the packaging tests.
  rm -rf "$build/packages"
  (cd "$build" && cpack >"$build/cpack.log" 2>&1) || { tail -n 20 "$build/cpack.log"; exit 1; }
fi

work="$(mktemp -d /tmp/velmora-wine.XXXXXX)"
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=""
cleanup() {
  if [ -f "$work/app.pid" ]; then kill "$(cat "$work/app.pid")" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own.
display=""
first=${VELMORA_E2E_DISPLAY:-91}
for n in $(seq "$first" $((first + 70))); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb ":$display" -screen 0 1024x768x24 -wr -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

echo "--- Wine prefix ($WINEPREFIX)"
wineboot -i >/dev/null 2>&1 || true
wineserver -w
# Wine's own desktop with a taskbar (the notification area), the size of the screen; Times New
# Roman drawn with its metric twin so the settings window looks as designed.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Times New Roman' /d 'Liberation Serif' \
  /f >/dev/null 2>&1
wineserver -w
# A lasting server: each program starts in a fraction of a second instead of seconds. The
# first program of a new prefix still takes long (the desktop starts with it): one that lists
# tests does it before ctest, whose test discovery waits only 5 seconds.
wineserver -p
wine "$build/tests/win32/velmora_win32_tests.exe" --gtest_list_tests >/dev/null 2>&1 || true

passed=0
failed=0

if [ "${VELMORA_E2E_ONLY:-0}" != 1 ]; then
  echo "--- unit tests under Wine (ctest)"
  ctest --test-dir "$build" --output-on-failure -j2 2>&1 | tr -d '\r' | tee "$work/ctest.log" |
    grep -E '^ *[0-9]+/[0-9]+ Test|Failure|Expected|Which is|Value of' |
    sed -E 's/ \.{3,} / ... /' || true
  summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$work/ctest.log" || true)
  if [ -z "$summary" ]; then
    echo "FAIL ctest did not run"
    tail -n 20 "$work/ctest.log" | sed 's/^/    /'
    failed=$((failed + 1))
  else
    total=$(echo "$summary" | sed -E 's/.* out of ([0-9]+).*/\1/')
    bad=$(echo "$summary" | sed -E 's/.*, ([0-9]+) tests? failed.*/\1/')
    # A test program that printed nothing at all never started: Wine failed to launch it (seen
    # once in many runs on a loaded machine). That is not a result, so it runs once more; a test
    # that printed anything keeps its failure.
    unstarted=$(awk '
      /^[0-9]+\/[0-9]+ Testing: / { name = $3; state = 0; empty = 0 }
      /^Output:$/ { state = 1; next }
      state == 1 && /^-+$/ { state = 2; next }
      state == 2 { empty = ($0 == "<end of output>"); state = 3 }
      /^Test Failed\.$/ && empty { print name; empty = 0 }' \
      "$build/Testing/Temporary/LastTest.log" 2>/dev/null || true)
    for name in $unstarted; do
      if ctest --test-dir "$build" --output-on-failure -R "^${name//./\\.}\$" >"$work/rerun.log" 2>&1; then
        echo "    $name printed nothing (Wine did not start it); run again, it passed"
        bad=$((bad - 1))
      else
        echo "    $name printed nothing (Wine did not start it); run again, it failed:"
        tr -d '\r' <"$work/rerun.log" | tail -n 20 | sed 's/^/      /'
      fi
    done
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  fi
fi

if [ "${VELMORA_E2E_ONLY:-0}" != 1 ]; then
  # The Win32 placement tests again on a 1280 x 800 screen at 144, 192 and 288 DPI (a new DPI
  # counts from the server's next start), then back to the 96 DPI and the screen that the
  # end-to-end tests expect.
  echo "--- placement at 144, 192 and 288 DPI on 1280 x 800"
  for dpi in 144 192 288 96; do
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    size=1280x800
    [ "$dpi" = 96 ] && size=1024x768
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d "$size" /f >/dev/null 2>&1
    wineserver -k 2>/dev/null || true
    wineserver -w
    [ "$dpi" = 96 ] && break
    # Its output to a file: Wine's helper processes keep a pipe open after the test ended.
    if wine "$build/tests/win32/velmora_win32_tests.exe" --gtest_filter='Win32Placement.*' \
      >"$work/placement-$dpi.log" 2>&1 </dev/null; then
      echo "PASS placement at $dpi DPI: $(tr -d '\r' <"$work/placement-$dpi.log" | grep ' DPI, screen ')"
      passed=$((passed + 1))
    else
      echo "FAIL placement at $dpi DPI"
      tr -d '\r' <"$work/placement-$dpi.log" | grep -v '^\[ *\(RUN\|OK\) ' | tail -n 30 | sed 's/^/    /'
      failed=$((failed + 1))
    fi
  done
  wineserver -p
  wine "$build/tests/win32/velmora_win32_tests.exe" --gtest_list_tests >/dev/null 2>&1 </dev/null || true
fi

echo "--- velmora.exe end to end"
shots="$build/e2e-windows-shots"
rm -rf "$shots"
mkdir -p "$shots"
export E2E_ROOT="$root" E2E_BUILD="$build" E2E_SHOTS="$shots" E2E_WORK="$work"
# shellcheck source=tests/e2e/windows/lib.sh
. "$root/tests/e2e/windows/lib.sh"
# shellcheck source=tests/e2e/windows/tests.sh
. "$root/tests/e2e/windows/tests.sh"
# shellcheck source=tests/e2e/windows/setup_tests.sh
. "$root/tests/e2e/windows/setup_tests.sh"
tests=()
for t in $(declare -F | awk '{ print $3 }' | grep '^test_'); do
  if [ -n "${VELMORA_E2E_FILTER:-}" ] && [[ "$t" != *$VELMORA_E2E_FILTER* ]]; then continue; fi
  for _ in $(seq 1 "${VELMORA_E2E_REPEAT:-1}"); do tests+=("$t"); done
done
for t in "${tests[@]}"; do
  rm -f "$work/input.log" "$work/app.log" "$work/reported"
  if (set -eu; trap on_test_exit EXIT; "$t") >"$work/$t.log" 2>&1; then
    echo "PASS $t"
    passed=$((passed + 1))
  else
    echo "FAIL $t"
    sed 's/^/    /' "$work/$t.log" | tail -n 40
    if [ -s "$work/app.log" ]; then
      cp "$work/app.log" "$shots/$t.app.log"
      echo "    the program's output: $shots/$t.app.log"
    fi
    if [ "${VELMORA_E2E_REPEAT:-1}" -gt 1 ]; then
      # The next round takes the same screenshot names: keep this round's.
      kept="$shots/failed-$((passed + failed + 1))"
      mkdir -p "$kept"
      cp "$shots"/*.png "$shots/$t.app.log" "$kept/" 2>/dev/null || true
      echo "    kept in $kept"
    fi
    failed=$((failed + 1))
    # A program left running (or its icon) must not confuse the next test: fresh server.
    if [ -f "$work/app.pid" ]; then
      kill "$(cat "$work/app.pid")" 2>/dev/null || true
      rm -f "$work/app.pid"
    fi
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    wineserver -p
  fi
done
echo "screenshots: $shots"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
