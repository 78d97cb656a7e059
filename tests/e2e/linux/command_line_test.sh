#!/usr/bin/env bash
# The command line: --help and -h print the usage, --version the version, both with exit code 0;
# anything else one error line and the usage on stderr with exit code 2. None of them needs a
# display, and none gets as far as the program (no lock in the runtime folder, which comes before
# any window, and no settings file); while the program runs they answer the same.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
prog="$E2E_TMP/app/velmora"
version=$("$prog" --version)

# run NAME DISPLAY ARGS...: the program's exit code in $code, its output in $E2E_TMP/NAME.{out,err}.
run() {
  local name=$1 display=$2
  shift 2
  code=0
  (cd "$E2E_TMP/app" && if [ -n "$display" ]; then
    DISPLAY=$display timeout 20 ./velmora "$@"
  else
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 ./velmora "$@"
  fi) >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" || code=$?
}
usage_ok() { head -1 "$1" | grep -qx 'Usage: velmora \[--help | --version\]' && grep -q 'Autostart entry' "$1"; }
nothing_started() {
  [ -z "$(ls -A "$XDG_RUNTIME_DIR")" ] || e2e_fail "$1 left in the runtime folder: $(ls -A "$XDG_RUNTIME_DIR")"
  [ ! -e "$E2E_TMP/app/Settings.inf" ] || e2e_fail "$1 wrote a settings file"
}

# With and without a display: the same answers.
for display in "" "$DISPLAY"; do
  where=${display:+on $display}
  where=${where:-without a display}
  for option in --help -h; do
    run help "$display" "$option"
    [ "$code" -eq 0 ] || e2e_fail "$option $where ended with code $code: $(cat "$E2E_TMP/help.err")"
    usage_ok "$E2E_TMP/help.out" || e2e_fail "$option $where printed: $(cat "$E2E_TMP/help.out")"
    [ ! -s "$E2E_TMP/help.err" ] || e2e_fail "$option $where wrote to stderr: $(cat "$E2E_TMP/help.err")"
    nothing_started "$option $where"
  done
  run version "$display" --version
  { [ "$code" -eq 0 ] && [ "$(cat "$E2E_TMP/version.out")" = "$version" ]; } ||
    e2e_fail "--version $where: code $code, printed $(cat "$E2E_TMP/version.out")"
  for bad in --bogus -platform settings.inf "--help --version"; do
    # shellcheck disable=SC2086  # the last case is two words
    run bad "$display" $bad
    [ "$code" -eq 2 ] || e2e_fail "'$bad' $where ended with code $code"
    [ ! -s "$E2E_TMP/bad.out" ] || e2e_fail "'$bad' $where wrote to stdout: $(cat "$E2E_TMP/bad.out")"
    head -1 "$E2E_TMP/bad.err" | grep -q '^velmora: ' || e2e_fail "'$bad' $where: no error line: $(cat "$E2E_TMP/bad.err")"
    tail -n +2 "$E2E_TMP/bad.err" >"$E2E_TMP/bad.usage"
    usage_ok "$E2E_TMP/bad.usage" || e2e_fail "'$bad' $where: no usage after the error line: $(cat "$E2E_TMP/bad.err")"
    nothing_started "'$bad' $where"
  done
done
# While the program runs, the answers stay the same: an option is no second start.
e2e_start_tray
e2e_start_program
e2e_wait 20 e2e_tray_icon || e2e_fail "the icon did not dock in the tray"
for option in --help --bogus; do
  run running "$DISPLAY" "$option"
  [ "$code" -eq "$([ "$option" = --help ] && echo 0 || echo 2)" ] ||
    e2e_fail "$option while running ended with code $code"
done
e2e_program_running || e2e_fail "the running program ended"
