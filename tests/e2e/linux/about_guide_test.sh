#!/usr/bin/env bash
# The user guide that comes with the program (the folder guide/ beside a build's program): it
# renders in headless Chromium with every picture loaded and every link resolved, and while no
# web site is configured the about window's Label1 opens it with the desktop's opener (here a
# stand-in xdg-open that records what it was asked to open).
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
guide_src="$(dirname "$(realpath "$1")")/guide"
[ -f "$guide_src/index.html" ] || e2e_fail "no guide beside $1 (the build makes guide/index.html)"
cp -r "$guide_src" "$E2E_TMP/app/guide"
page="$E2E_TMP/app/guide/index.html"

# Chromium as the machine's own, never reaching the network; --no-sandbox only as root, where it
# will not start otherwise.
browser=(chromium --headless --disable-gpu --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --user-data-dir="$E2E_TMP/chromium")
[ "$(id -u)" -eq 0 ] && browser+=(--no-sandbox)
# A page beside the test (not shipped) loads the guide in a frame and writes what it found.
cat >"$E2E_TMP/check.html" <<'HTML'
<!DOCTYPE html><html><body><iframe id="page" width="1000" height="800"></iframe><script>
const frame = document.getElementById('page');
frame.onload = () => {
  const d = frame.contentDocument;
  const badImages = [...d.images].filter(i => !(i.complete && i.naturalWidth > 0)).map(i => i.getAttribute('src'));
  const badLinks = [];
  for (const a of d.querySelectorAll('a[href]')) {
    const href = a.getAttribute('href');
    if (href.startsWith('#')) { if (!d.getElementById(href.slice(1))) badLinks.push(href); continue; }
    const x = new XMLHttpRequest();
    try { x.open('GET', new URL(href, d.baseURI), false); x.send(); if (!x.responseText) badLinks.push(href); }
    catch (e) { badLinks.push(href); }
  }
  document.body.setAttribute('data-result', JSON.stringify({title: d.title, images: d.images.length,
    links: d.links.length, badImages, badLinks}).replace(/"/g, "'"));
};
frame.src = new URLSearchParams(location.search).get('page');
</script></body></html>
HTML
result=$(timeout 120 "${browser[@]}" --allow-file-access-from-files --virtual-time-budget=10000 \
  --dump-dom "file://$E2E_TMP/check.html?page=file://$page" 2>"$E2E_TMP/chromium.log" |
  grep -o 'data-result="[^"]*"')
[ -n "$result" ] || e2e_fail "Chromium did not load the guide: $(tail -5 "$E2E_TMP/chromium.log")"
echo "$result" | grep -q "'badImages':\[\],'badLinks':\[\]" ||
  e2e_fail "pictures or links of the guide do not resolve: $result"
echo "$result" | grep -q "'images':[1-9]" || e2e_fail "the guide shows no pictures: $result"
timeout 120 "${browser[@]}" --window-size=1000,2200 --screenshot="$E2E_TMP/guide.png" "file://$page" \
  >>"$E2E_TMP/chromium.log" 2>&1 || e2e_fail "no screenshot of the guide: $(tail -5 "$E2E_TMP/chromium.log")"
# Rendered, not blank: the pages's pictures bring dark pixels onto the white page.
[ "$(convert "$E2E_TMP/guide.png" -threshold 50% -format '%[fx:mean<0.99]' info:)" = 1 ] ||
  e2e_fail "the guide's screenshot is blank"

# The about window opens it.
mkdir -p "$E2E_TMP/bin"
cat >"$E2E_TMP/bin/xdg-open" <<EOF2
#!/bin/sh
printf '%s\n' "\$@" >>"$E2E_TMP/opened"
EOF2
chmod +x "$E2E_TMP/bin/xdg-open"
export PATH="$E2E_TMP/bin:$PATH"
e2e_start_tray
e2e_start_program
e2e_wait 20 e2e_tray_icon || e2e_fail "the icon did not dock in the tray"
e2e_open_tray_menu 1
e2e_menu_keys Up Up Return # About
e2e_wait 10 e2e_window '^О программе' || e2e_fail "the about window did not open"
e2e_shot "$E2E_TMP/about.png"
read -r x y _ _ < <(e2e_geometry "$(e2e_window '^О программе')")
# Label1 starts at 480, 1080 twips in the client area: 32, 72 pixels.
e2e_input "click Label1 at $((x + 32 + 20)),$((y + 72 + 8))"
xdotool mousemove $((x + 32 + 20)) $((y + 72 + 8)) click 1
e2e_wait 10 test -s "$E2E_TMP/opened" || e2e_fail "the click on Label1 opened nothing"
[ "$(cat "$E2E_TMP/opened")" = "$page" ] ||
  e2e_fail "the opener was asked for: $(cat "$E2E_TMP/opened") (not $page)"
