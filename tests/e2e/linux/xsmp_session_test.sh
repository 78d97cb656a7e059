#!/usr/bin/env bash
# The session manager (XSMP, as XFCE, KDE on X11 or a plain session manager speak it): a
# checkpoint ("save session") saves what "Exit" saves and the program goes on running; a
# logout's save request is saved and answered at once, and the program ends only when the
# manager says Die; a cancelled logout leaves it running; a logout while a box of the start is
# open is not held up by it.
. "$(dirname "$0")/lib.sh"
e2e_no_icon() { ! e2e_tray_icon; }
e2e_begin "$1"
e2e_start_tray

# The test's own session manager, built from its source beside this script.
cc -O1 -o "$E2E_TMP/xsmp_manager" "$(dirname "$0")/xsmp_manager.c" -lSM -lICE ||
  e2e_fail "the test session manager did not build"
mkfifo "$E2E_TMP/sm.in"
"$E2E_TMP/xsmp_manager" "$E2E_TMP/sm.in" >"$E2E_TMP/sm.out" 2>&1 &
E2E_PIDS+=("$!")
e2e_wait 10 grep -q '^SESSION_MANAGER=' "$E2E_TMP/sm.out" ||
  e2e_fail "the test session manager did not start: $(cat "$E2E_TMP/sm.out")"
SESSION_MANAGER=$(sed -n 's/^SESSION_MANAGER=//p' "$E2E_TMP/sm.out")
export SESSION_MANAGER

# sm_say COMMAND: to the manager, which passes it on to the program.
sm_say() {
  e2e_input "session manager: $1"
  echo "$1" >"$E2E_TMP/sm.in"
}
sm_count() { grep -c "^$1\$" "$E2E_TMP/sm.out"; }
# sm_wait LINE N: until the manager has heard LINE N times in all.
sm_wait() {
  e2e_wait 15 sh -c "[ \$(grep -c '^$1\$' '$E2E_TMP/sm.out') -ge $2 ]" ||
    e2e_fail "the program did not answer with \"$1\" (heard: $(paste -sd ';' "$E2E_TMP/sm.out"))"
}
hand_made_text() { e2e_settings_lines '[SETTINGS]' 'soption8 = -1' 'remark=by hand'; }
hand_made() { hand_made_text >"$E2E_TMP/app/Settings.inf"; }
expect_saved() {
  cmp -s "$E2E_TMP/expected.inf" "$E2E_TMP/app/Settings.inf" ||
    e2e_fail "$1: the settings file is not what Exit writes: $(diff <(cat -A "$E2E_TMP/expected.inf") <(cat -A "$E2E_TMP/app/Settings.inf"))"
}
expect_running() {
  e2e_program_running || e2e_fail "$1: the program ended: $(cat "$E2E_LOG")"
  e2e_tray_icon >/dev/null || e2e_fail "$1: the icon left the tray"
}
e2e_graph_settings >"$E2E_TMP/expected.inf"

hand_made
e2e_start_program
sm_wait registered 1
e2e_wait 20 e2e_tray_icon || e2e_fail "the icon did not dock in the tray"
e2e_wait 20 e2e_window '^ $' || e2e_fail "the graph window did not show"
# The start itself writes nothing, even though the manager may ask at once.
cmp -s <(hand_made_text) "$E2E_TMP/app/Settings.inf" || e2e_fail "the start rewrote the settings file"

# A checkpoint, of the local state alone or of both kinds: saved, still running.
for kind in checkpoint-local checkpoint-both; do
  hand_made
  done_before=$(sm_count 'save-done 1')
  sm_say "$kind"
  sm_wait 'save-done 1' $((done_before + 1))
  expect_saved "$kind"
  sm_say save-complete
  expect_running "$kind"
done
# A logout that is then cancelled: saved and answered at once, and running afterwards (a
# checkpoint then is still saved and answered: the program serves the session as before).
hand_made
done_before=$(sm_count 'save-done 1')
sm_say shutdown
sm_wait 'save-done 1' $((done_before + 1))
expect_saved "shutdown"
expect_running "shutdown, before the manager decides"
sm_say cancel
hand_made
sm_say checkpoint-local
sm_wait 'save-done 1' $((done_before + 2))
expect_saved "checkpoint after the cancelled logout"
expect_running "after the cancelled logout"

# A logout that goes through: saved at the request, and the program ends at Die.
hand_made
sm_say shutdown
sm_wait 'save-done 1' $((done_before + 3))
expect_saved "shutdown before Die"
expect_running "shutdown, before Die"
sm_say die
e2e_wait_program_end
code=$?
[ "$code" -eq 0 ] || e2e_fail "after Die the program ended with code $code ($(e2e_program_state)): $(cat "$E2E_LOG")"
expect_saved "Die"
e2e_wait 10 e2e_no_icon || e2e_fail "the icon stayed in the tray after Die"
others=$(find "$E2E_TMP/app" -mindepth 1 -maxdepth 1 ! -name velmora ! -name Settings.inf -printf '%f\n')
[ -z "$others" ] || e2e_fail "files left beside the program: $others"

# A logout while a box of the start is open (the counter source holds no counters): the save
# request is answered, and at Die the box is closed and the program saves as Exit does and ends.
printf 'nothing to see\n' >"$E2E_TMP/stat"
E2E_STAT="$E2E_TMP/stat"
hand_made
e2e_start_program
sm_wait registered 2
e2e_wait 20 e2e_window '^Velmora$' || e2e_fail "box open: no message box showed at the start: $(cat "$E2E_LOG")"
sm_say shutdown
sm_wait 'save-done 1' $((done_before + 4))
e2e_program_running || e2e_fail "box open: the program ended at the save request: $(cat "$E2E_LOG")"
sm_say die
e2e_wait_program_end
code=$?
[ "$code" -eq 0 ] || e2e_fail "box open: after Die the program ended with code $code ($(e2e_program_state)): $(cat "$E2E_LOG")"
expect_saved "box open, Die"

# Nor does the manager restore it in the next session: its own autostart entry starts it. Every
# hint it gives says so (RestartNever), so the restart command Qt sends with it ("-session ID",
# an argument the program refuses) is never run.
hints=$(grep '^restart-hint ' "$E2E_TMP/sm.out" | sort -u | paste -sd ';')
[ "$hints" = 'restart-hint 3' ] ||
  e2e_fail "the program did not ask not to be restarted by the manager: ${hints:-no hint} ($(paste -sd ';' "$E2E_TMP/sm.out"))"
