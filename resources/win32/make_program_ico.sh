#!/usr/bin/env bash
# Regenerates resources/win32/velmora.ico from the program icon picture (run after changing it;
# the Windows tests fail while the committed file differs from the picture).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O1 -I"$root" -o "$tmp/make_program_ico" \
  "$root/resources/win32/make_program_ico.cpp" "$root/resources/program_icon.cpp" \
  "$root/toolkit/canvas.cpp"
"$tmp/make_program_ico" "$root/resources/win32/velmora.ico"
echo "wrote $root/resources/win32/velmora.ico"
