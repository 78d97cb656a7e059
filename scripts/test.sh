#!/usr/bin/env bash
# Runs every check and test: shellcheck over the shell scripts and clang-format over the C++
# files, the core under GoogleTest (plain and with AddressSanitizer + UBSan), the Qt back end
# offscreen, the real Linux program end to end under Xvfb, and the Windows build under Wine.
# Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
velmora_install cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev \
  qt6-base-dev qt6-wayland libsm-dev libice-dev xvfb trayer xdotool imagemagick x11-utils xauth openbox tint2 dbus lxqt-panel \
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils sway waybar grim wtype python3 python3-pyatspi at-spi2-core chromium \
  g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev file lintian appstream desktop-file-utils nsis unzip \
  binutils shellcheck clang-format
velmora_install --lean xfce4-panel xfwm4 mate-panel marco mate-settings-daemon-common cinnamon xapp-sn-watcher \
  gnome-shell gnome-shell-extension-appindicator gjs plasma-workspace plasma-desktop kwin-x11
jobs=$(nproc)
failed=0
step() { echo; echo "=== $*"; }

step "Shell scripts (shellcheck)"
bash scripts/check_shell.sh || failed=1

step "C++ formatting (clang-format)"
bash scripts/check_format.sh || failed=1

step "Linux build and tests (build/)"
cmake --preset linux >/dev/null
cmake --build --preset linux -j"$jobs"
ctest --preset linux -j"$jobs" || failed=1

step "Core tests under AddressSanitizer and UBSan (build-asan/)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs" || failed=1

step "The real program end to end under Xvfb"
bash tests/e2e/run_linux.sh build/velmora || failed=1

step "The Debian package: built, installed with apt, run, removed (build-deb/)"
bash tests/packaging/deb_test.sh build-deb || failed=1

step "Windows build under Wine"
bash tests/e2e/run_wine.sh || failed=1

echo
if [ "$failed" -ne 0 ]; then echo "Some tests failed."; exit 1; fi
echo "All tests passed."
