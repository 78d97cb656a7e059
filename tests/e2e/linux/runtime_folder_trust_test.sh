#!/usr/bin/env bash
# The program trusts only what is the user's own: a runtime folder that other users share
# (after su, in some containers, ssh without logind), where another account holds a lock and
# listens, or left only its lock, is not used: the program runs, talks to nobody else's socket
# and still lets a second start of its own user hand over. Under umask 000 its socket and lock
# are the user's alone. Makes a second account for the test (as root) and removes it again.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
stranger=velmora-t$$
useradd --system --no-create-home --shell /usr/sbin/nologin "$stranger" ||
  e2e_fail "could not make the second account"
trap 'code=$?; userdel -f "$stranger" 2>/dev/null; (exit $code); e2e_cleanup' EXIT
e2e_start_wm
e2e_start_tray

second_start() {
  (cd "$E2E_TMP/app" && exec ./velmora) >>"$E2E_TMP/second.log" 2>&1
}
stop_program() {
  kill -TERM "$E2E_PROGRAM_PID"
  e2e_wait_program_end || e2e_fail "$1: the program did not end after SIGTERM ($(e2e_program_state))"
}

# The other account reaches the shared folders below the test's folder.
chmod 711 "$E2E_TMP"
# The private folder of the program's own goes below TMPDIR (else /tmp).
export TMPDIR="$E2E_TMP/tmp"
mkdir -p "$TMPDIR" && chmod 1777 "$TMPDIR"

for row in 1777-with-listener 0777-with-lock; do
  shared="$E2E_TMP/shared-$row"
  mkdir -p "$shared"
  chmod "${row%%-*}" "$shared"
  rm -rf "$TMPDIR"/velmora-*
  : >"$E2E_TMP/stranger.log"
  chmod 666 "$E2E_TMP/stranger.log"
  if [ "$row" = 1777-with-listener ]; then
    # The other account holds the lock and listens, noting every connection.
    setpriv --reuid="$stranger" --regid="$stranger" --clear-groups /usr/bin/python3 - "$shared" \
      >>"$E2E_TMP/stranger.log" 2>&1 <<'PY' &
import fcntl, os, socket, sys
folder = sys.argv[1]
lock = open(os.path.join(folder, "velmora.lock"), "w")
fcntl.flock(lock, fcntl.LOCK_EX)
server = socket.socket(socket.AF_UNIX)
server.bind(os.path.join(folder, "velmora.sock"))
os.chmod(os.path.join(folder, "velmora.sock"), 0o777)
server.listen(8)
print("listening", flush=True)
while True:
    conn, _ = server.accept()
    print("connected", flush=True)
    conn.close()
PY
    E2E_PIDS+=("$!")
    e2e_wait 10 grep -q listening "$E2E_TMP/stranger.log" ||
      e2e_fail "$row: the other account's listener did not start: $(cat "$E2E_TMP/stranger.log")"
  else
    # shellcheck disable=SC2016  # expanded by the inner shell
    setpriv --reuid="$stranger" --regid="$stranger" --clear-groups \
      sh -c 'umask 022; : >"$0/velmora.lock"' "$shared" || e2e_fail "$row: no lock of the other account"
  fi
  XDG_RUNTIME_DIR="$shared" e2e_start_program
  e2e_wait 20 e2e_tray_icon ||
    e2e_fail "$row: the program did not run ($(e2e_program_state)): $(cat "$E2E_LOG")"
  XDG_RUNTIME_DIR="$shared" second_start
  code=$?
  [ "$code" -eq 0 ] || e2e_fail "$row: a second start ended with code $code: $(cat "$E2E_TMP/second.log")"
  e2e_wait 10 e2e_window 'Натройки' || e2e_fail "$row: the second start did not bring the first's settings window forward"
  [ "$(e2e_tray_icons)" -eq 1 ] || e2e_fail "$row: icons docked: $(e2e_tray_icons) (two copies side by side)"
  ! grep -q connected "$E2E_TMP/stranger.log" || e2e_fail "$row: the program connected to the other account's socket"
  [ -S "$TMPDIR/velmora-$(id -u)/velmora.sock" ] || e2e_fail "$row: no socket in the program's own folder: $(ls -la "$TMPDIR")"
  stop_program "$row"
done

# Under umask 000 the socket and the lock are still the user's alone.
umask 000
e2e_start_program
e2e_wait 20 e2e_tray_icon || e2e_fail "umask 000: the program did not run: $(cat "$E2E_LOG")"
umask 022
for f in velmora.sock velmora.lock; do
  mode=$(stat -c %a "$XDG_RUNTIME_DIR/$f")
  [ "$mode" = 600 ] || e2e_fail "umask 000: $f has mode $mode"
done
stop_program "umask 000"
