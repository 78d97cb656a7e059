#!/usr/bin/env bash
# What a screen reader reads of the meter: with the accessibility bus on (as a screen reader
# turns it on), an AT-SPI client finds the visible meter window and its graph by name, each with
# the current reading as its description ("CPU Usage: 37%"), and sees it change with the load.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_start_tray
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 \
  --address="unix:path=$XDG_RUNTIME_DIR/bus") || e2e_fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
E2E_PIDS+=("${bus##*$'\n'}")
/usr/libexec/at-spi-bus-launcher --launch-immediately >>"$E2E_TMP/at-spi.log" 2>&1 &
E2E_PIDS+=("$!")
a11y_on() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true
}
e2e_wait 10 a11y_on || e2e_fail "the accessibility bus did not start: $(cat "$E2E_TMP/at-spi.log")"

e2e_steady_reading 37
writer=${E2E_PIDS[-1]}
e2e_graph_settings >"$E2E_TMP/app/Settings.inf"
e2e_start_program
e2e_wait 20 e2e_window '^ $' || e2e_fail "the graph window did not show"

# "window name|description;picture name|description" of the program's windows that AT-SPI lists.
cat >"$E2E_TMP/read.py" <<'PY'
import os
import pyatspi
desktop = pyatspi.Registry.getDesktop(0)
seen = []
for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
    if app is None or app.get_process_id() != int(os.environ["E2E_APP_PID"]):
        continue
    for window in (app.getChildAtIndex(i) for i in range(app.childCount)):
        parts = [window.name + "|" + window.description]
        parts += [c.name + "|" + c.description for c in
                  (window.getChildAtIndex(i) for i in range(window.childCount)) if c.name.startswith("CPU")]
        seen.append(";".join(parts))
print("\n".join(seen))
PY
reads() { E2E_APP_PID=$E2E_PROGRAM_PID /usr/bin/python3 "$E2E_TMP/read.py" 2>>"$E2E_TMP/read.log"; }
expected() { echo "CPU Usage|CPU Usage: $1%;CPU Usage graph|CPU Usage: $1%"; }
reads_as() { [ "$(reads)" = "$(expected "$1")" ]; }
e2e_wait 20 reads_as 37 ||
  e2e_fail "a screen reader reads: $(reads) (not: $(expected 37); $(tail -3 "$E2E_TMP/read.log"))"

# The load changes: so does what it reads.
kill "$writer"
wait "$writer" 2>/dev/null
e2e_steady_reading 80
e2e_wait 20 reads_as 80 ||
  e2e_fail "after the load changed a screen reader reads: $(reads) (not: $(expected 80))"

# The settings window: every check box and option button it shows is told as what it is, named
# by its caption, can take the keyboard's focus and says whether it is chosen.
e2e_open_tray_menu 1
e2e_menu_keys Down Down Return
e2e_wait 10 e2e_window '^Натройки$' || e2e_fail "the settings window did not open"
cat >"$E2E_TMP/controls.py" <<'PY'
import os
import pyatspi
desktop = pyatspi.Registry.getDesktop(0)
roles = {pyatspi.ROLE_CHECK_BOX: "check", pyatspi.ROLE_RADIO_BUTTON: "option"}
def walk(node):
    for child in (node.getChildAtIndex(i) for i in range(node.childCount)):
        if child is None:
            continue
        states = child.getState()
        if child.getRole() in roles and states.contains(pyatspi.STATE_SHOWING):
            focusable = "focusable" if states.contains(pyatspi.STATE_FOCUSABLE) else "no focus"
            checked = "on" if states.contains(pyatspi.STATE_CHECKED) else "off"
            print("|".join((roles[child.getRole()], child.name, focusable, checked)))
        walk(child)
for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
    if app is not None and app.get_process_id() == int(os.environ["E2E_APP_PID"]):
        for window in (app.getChildAtIndex(i) for i in range(app.childCount)):
            if window.name == "Натройки":
                walk(window)
PY
controls() {
  E2E_APP_PID=$E2E_PROGRAM_PID /usr/bin/python3 "$E2E_TMP/controls.py" 2>>"$E2E_TMP/read.log" | sort
}
expected_controls() {
  printf 'check|%s|focusable|on\n' "Поверх всех окон"
  printf 'check|%s|focusable|off\n' "Стартовать с системой" "Запускать прог-му в трее"
  printf 'option|%s|focusable|off\n' "Цвета" "Высокий" "Медленный" "Показывать гистограмму" \
    "Показывать малую гистограмму" "Показывать оба варианта" "Отражать только проценты"
  printf 'option|%s|focusable|on\n' "Числа" "Нормальный" "Выводить график"
}
controls_named() { [ "$(controls)" = "$(expected_controls | sort)" ]; }
e2e_wait 20 controls_named ||
  e2e_fail "a screen reader finds in the settings window: $(controls | paste -sd ';') (not: $(expected_controls | paste -sd ';'))"
