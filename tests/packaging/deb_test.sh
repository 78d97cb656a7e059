#!/usr/bin/env bash
# The Debian package as a user gets it: builds it with cpack, checks what it holds (metadata
# that validates, the icon theme's sizes, dependencies from the binary, the manual page, the
# changelog and the copyright file) and that lintian finds no error or warning, installs it with apt,
# runs /usr/bin/velmora under Xvfb with trayer, and removes it again.
#   bash tests/packaging/deb_test.sh [BUILD_DIR]     (default build-deb)
# Installs and removes the package "velmora" on this machine (as root).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$root/build-deb}")
. "$root/scripts/deps.sh"
velmora_install cmake ninja-build g++ qt6-base-dev dpkg-dev file appstream desktop-file-utils \
  lintian xvfb trayer xdotool x11-utils imagemagick
. "$root/tests/e2e/linux/lib.sh"

echo "--- build the package ($build)"
# The main build's flags (RelWithDebInfo, stripped by cpack), so a compiler cache serves both.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF >/dev/null ||
  e2e_fail "configure failed"
cmake --build "$build" -j"$(nproc)" >"$build.log" 2>&1 || e2e_fail "build failed: $(tail -20 "$build.log")"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || e2e_fail "cpack failed: $(tail -20 "$build/cpack.log")"
version=$(sed -n 's/^inline constexpr char kVersionText\[\] = "\(.*\)";$/\1/p' "$build/generated/build_info.h")
deb=$(ls "$build/packages/velmora_${version}"-*_amd64.deb 2>/dev/null)
[ -f "$deb" ] || e2e_fail "no velmora_${version}-REVISION_amd64.deb: $(ls "$build/packages")"

echo "--- what the package holds"
trap e2e_cleanup EXIT
E2E_TMP=$(mktemp -d /tmp/velmora-deb.XXXXXX)
dpkg-deb -x "$deb" "$E2E_TMP/content"
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Version)" == "$version"-[0-9]* ]] || e2e_fail "package version $(field Version), not $version-REVISION"
field Maintainer | grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' || e2e_fail "Maintainer: $(field Maintainer)"
field Depends | grep -q 'libqt6widgets6' || e2e_fail "Depends not computed from the binary: $(field Depends)"
# The GNOME tray extension depends on GNOME Shell: only suggested, so other desktops do not get it.
[ "$(field Recommends)" = "qt6-wayland" ] || e2e_fail "Recommends: $(field Recommends)"
[ "$(field Suggests)" = "gnome-shell-extension-appindicator" ] || e2e_fail "Suggests: $(field Suggests)"
c="$E2E_TMP/content/usr"
[ -x "$c/bin/velmora" ] || e2e_fail "no /usr/bin/velmora in the package"
desktop-file-validate "$c/share/applications/velmora.desktop" ||
  e2e_fail "the desktop file does not validate"
metainfo=$(ls "$c"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" || e2e_fail "the AppStream data does not validate"
grep -A1 "<release version=\"$version\"" "$metainfo" | grep -q '<description>' ||
  e2e_fail "the AppStream data lacks release $version with its description"
doc="$c/share/doc/velmora"
zcat "$c/share/man/man1/velmora.1.gz" 2>/dev/null | grep -q '^\.SH OPTIONS' || e2e_fail "no manual page velmora(1)"
zcat "$doc/changelog.Debian.gz" 2>/dev/null | head -1 | grep -q "^velmora ($(field Version)) " ||
  e2e_fail "the changelog does not start with this version: $(zcat "$doc/changelog.Debian.gz" | head -1)"
[ -f "$doc/guide/index.html" ] || e2e_fail "no user guide in $doc/guide"
while read -r picture; do
  [ -f "$doc/guide/$picture" ] || e2e_fail "the guide's $picture is not in the package"
done < <(grep -o 'src="screenshots/[^"]*"' "$doc/guide/index.html" | sed 's/^src="//; s/"$//')
head -1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  e2e_fail "the copyright file is not machine-readable: $(head -1 "$doc/copyright")"
# No error or warning; informational lines are fine (an override carries its reason).
lintian -I -E --pedantic "$deb" >"$E2E_TMP/lintian.log" 2>&1
! grep -E '^[EW]: ' "$E2E_TMP/lintian.log" || e2e_fail "lintian: $(cat "$E2E_TMP/lintian.log")"
! grep -E ' hardening-no-' "$E2E_TMP/lintian.log" || e2e_fail "the program lacks hardening: $(cat "$E2E_TMP/lintian.log")"
for n in 16 22 24 32 48 64 128 256; do
  icon="$c/share/icons/hicolor/${n}x${n}/apps/velmora.png"
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${n}x${n}" ] ||
    e2e_fail "no ${n}x${n} icon: $(identify "$icon" 2>&1)"
done
# The big icons are the 32-pixel picture with every pixel repeated: 256 / 32 = 8.
convert "$c/share/icons/hicolor/32x32/apps/velmora.png" -filter point -scale 800% \
  "$E2E_TMP/x8.png"
[ "$(compare -metric AE "$E2E_TMP/x8.png" "$c/share/icons/hicolor/256x256/apps/velmora.png" \
  null: 2>&1)" = 0 ] || e2e_fail "the 256-pixel icon is not the 32-pixel picture repeated"

echo "--- install with apt"
if dpkg -s velmora >/dev/null 2>&1; then apt-get remove -y -o DPkg::Lock::Timeout=300 velmora >/dev/null 2>&1; fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=300 "$deb" >"$E2E_TMP/apt.log" 2>&1 ||
  e2e_fail "apt-get install failed: $(tail -20 "$E2E_TMP/apt.log")"
files=$(dpkg -L velmora)
[ -x /usr/bin/velmora ] || e2e_fail "no /usr/bin/velmora after installing"
# No display here: --version and --help must not need one.
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/velmora --version)" = "velmora $version" ] ||
  e2e_fail "velmora --version says: $(env -u DISPLAY /usr/bin/velmora --version 2>&1)"
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/velmora --help | grep -q '^Usage: velmora ' ||
  e2e_fail "velmora --help says: $(env -u DISPLAY /usr/bin/velmora --help 2>&1)"

echo "--- run /usr/bin/velmora"
export HOME="$E2E_TMP/home" XDG_RUNTIME_DIR="$E2E_TMP/runtime"
unset XDG_CONFIG_HOME
# shellcheck disable=SC2174  # only the last folder is new
mkdir -p "$HOME" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
E2E_LOG="$E2E_TMP/velmora.log"
e2e_start_display
e2e_start_tray
(cd "$HOME" && exec /usr/bin/velmora) >>"$E2E_LOG" 2>&1 &
E2E_PROGRAM_PID=$!
E2E_PIDS+=("$E2E_PROGRAM_PID")
e2e_wait 20 e2e_tray_icon ||
  e2e_fail "the icon did not dock ($(e2e_program_running && echo running || echo ended)): $(cat "$E2E_LOG")"

# "Стартовать с системой" in the settings window (as in the autostart test).
e2e_open_tray_menu 1
e2e_menu_keys Down Down Return
e2e_wait 10 e2e_window '^Натройки$' || e2e_fail "the settings window did not open"
read -r x y w h < <(e2e_geometry "$(e2e_window '^Натройки$')")
xdotool mousemove $((x + 40 + 7)) $((y + 192 + 8)) click 1
entry="$HOME/.config/autostart/velmora.desktop"
e2e_wait 10 test -f "$entry" || e2e_fail "no autostart entry after checking the box"
grep -qx 'Exec="/usr/bin/velmora"\|Exec=/usr/bin/velmora' "$entry" ||
  e2e_fail "the autostart entry does not start /usr/bin/velmora: $(grep Exec "$entry")"
# Once the package is removed the session skips the entry rather than fail at every login.
grep -qx 'TryExec=/usr/bin/velmora' "$entry" || e2e_fail "the autostart entry has no TryExec: $(cat "$entry")"

e2e_open_tray_menu 1
e2e_menu_keys Up Return
e2e_wait_program_end || e2e_fail "the program did not end after Exit (log: $(cat "$E2E_LOG"))"
settings="$HOME/.config/velmora/Settings.inf"
grep -q $'^scheck2=1\r$' "$settings" 2>/dev/null || e2e_fail "Exit did not write $settings"
[ ! -e /usr/bin/Settings.inf ] || e2e_fail "the settings went into /usr/bin"

echo "--- remove"
apt-get remove -y -o DPkg::Lock::Timeout=300 velmora >>"$E2E_TMP/apt.log" 2>&1 || e2e_fail "apt-get remove failed"
! dpkg -s velmora 2>/dev/null | grep -q '^Status: install' || e2e_fail "velmora is still installed"
while read -r f; do
  [ -d "$f" ] || [ ! -e "$f" ] || e2e_fail "$f is left after removing the package"
done <<<"$files"
[ ! -e /usr/bin/Settings.inf ] || e2e_fail "a settings file is left in /usr/bin"
{ [ -f "$settings" ] && [ -f "$entry" ]; } || e2e_fail "removing the package took the user's files"
echo "PASS deb_test"
