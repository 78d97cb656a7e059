#!/usr/bin/env bash
# The program trusts only what is the user's own, tried against a second account that the test
# makes (as root) and removes again. Each row: a runtime folder, what the other account does
# there, and the umask the program starts with. In every row the program runs, its lock and
# socket are the user's alone (0600), it talks to no socket of the other account's, and a second
# start of the user's own hands over to it (one icon, the settings window forward).
#
#   mode  other    umask
#   1777  listens  022    a shared folder (after su, in some containers, ssh without logind)
#                         where the other account holds velmora.lock and listens on velmora.sock
#   0777  lock     022    a shared folder holding only the other account's plain lock (0644)
#   0700  knocks   000    the user's own folder, opened to the other account by hand after the
#                         start: the socket, 0600 whatever the umask, refuses its connection
#   0700  peer     022    folder and socket both opened by hand: the other account connects,
#                         and the program does not come forward for it (SO_PEERCRED)
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
stranger=velmora-t$$
useradd --system --no-create-home --shell /usr/sbin/nologin "$stranger" ||
  e2e_fail "could not make the second account"
trap 'code=$?; userdel -f "$stranger" 2>/dev/null; (exit $code); e2e_cleanup' EXIT
e2e_start_wm
e2e_start_tray

# second_start FOLDER: a later start of the user's with that runtime folder; its exit code. One
# that runs on as a second copy fails the test.
second_start() {
  (cd "$E2E_TMP/app" && XDG_RUNTIME_DIR="$1" exec ./velmora) >>"$E2E_TMP/second.log" 2>&1 &
  local pid=$!
  E2E_PIDS+=("$pid")
  e2e_wait 15 sh -c "! kill -0 $pid" || e2e_fail "$row: a second start runs on as a second copy"
  wait "$pid"
}
stop_program() {
  kill -TERM "$E2E_PROGRAM_PID"
  e2e_wait_program_end || e2e_fail "$1: the program did not end after SIGTERM ($(e2e_program_state))"
}
as_stranger() { setpriv --reuid="$stranger" --regid="$stranger" --clear-groups "$@"; }
# The other account connects to a socket: "refused ERRNO", or "connected" and then "served"
# once the program has closed the connection without a word.
stranger_connects() {
  as_stranger /usr/bin/python3 - "$1" <<'PY'
import errno, socket, sys
s = socket.socket(socket.AF_UNIX)
try:
    s.connect(sys.argv[1])
except OSError as e:
    print("refused", errno.errorcode.get(e.errno, e.errno))
    sys.exit(0)
print("connected")
s.settimeout(30)
print("served" if s.recv(1) == b"" else "answered")
PY
}

# The other account reaches the folders below the test's folder.
chmod 711 "$E2E_TMP"
# The private folder of the program's own goes below TMPDIR (else /tmp).
export TMPDIR="$E2E_TMP/tmp"
mkdir -p "$TMPDIR" && chmod 1777 "$TMPDIR"

rows=("1777 listens 022" "0777 lock 022" "0700 knocks 000" "0700 peer 022")
for row in "${rows[@]}"; do
  read -r mode other mask <<<"$row"
  folder="$E2E_TMP/runtime-$mode-$other"
  mkdir -p "$folder"
  chmod "$mode" "$folder"
  rm -rf "$TMPDIR"/velmora-*
  : >"$E2E_TMP/stranger.log"
  chmod 666 "$E2E_TMP/stranger.log"
  case $other in
    listens)
      # The other account holds the lock and listens, noting every connection. Started without
      # the function, so that $! is the listener itself (setpriv execs) and it ends with the test.
      setpriv --reuid="$stranger" --regid="$stranger" --clear-groups \
        /usr/bin/python3 - "$folder" >>"$E2E_TMP/stranger.log" 2>&1 <<'PY' &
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
      ;;
    lock)
      # shellcheck disable=SC2016  # expanded by the inner shell
      as_stranger sh -c 'umask 022; : >"$0/velmora.lock"' "$folder" || e2e_fail "$row: no lock of the other account"
      ;;
  esac
  # Where the guard must be: the user's own folder, else the program's own below TMPDIR.
  if [ "$mode" = 0700 ]; then guard=$folder; else guard="$TMPDIR/velmora-$(id -u)"; fi

  umask "$mask"
  XDG_RUNTIME_DIR="$folder" e2e_start_program
  umask 022
  e2e_wait 20 e2e_tray_icon ||
    e2e_fail "$row: the program did not run ($(e2e_program_state)): $(cat "$E2E_LOG")"
  for f in velmora.sock velmora.lock; do
    [ -e "$guard/$f" ] || e2e_fail "$row: no $f in $guard: $(ls -la "$guard" "$TMPDIR" 2>&1)"
    [ "$(stat -c '%a %u' "$guard/$f")" = "600 $(id -u)" ] ||
      e2e_fail "$row: $guard/$f is $(stat -c '%a, owner %u' "$guard/$f") under umask $mask"
  done

  case $other in
    knocks)
      chmod 711 "$folder"
      said=$(stranger_connects "$folder/velmora.sock")
      [ "$said" = "refused EACCES" ] || e2e_fail "$row: the other account's connection was not refused: $said"
      chmod 700 "$folder"
      ;;
    peer)
      chmod 711 "$folder"
      chmod 666 "$folder/velmora.sock"
      said=$(stranger_connects "$folder/velmora.sock" | paste -sd ' ')
      [ "$said" = "connected served" ] || e2e_fail "$row: the other account's connection: $said"
      # Anything the program did for it came before the next request of the user's: once the
      # about window (opened from the tray menu) shows, a settings window shown for the other
      # account would show too.
      e2e_open_tray_menu 1
      e2e_menu_keys Up Up Return # About
      e2e_wait 10 e2e_window '^О программе' || e2e_fail "$row: the about window did not open"
      ! e2e_window 'Натройки' >/dev/null || e2e_fail "$row: the program came forward for the other account"
      chmod 700 "$folder"
      ;;
  esac

  second_start "$folder"
  code=$?
  [ "$code" -eq 0 ] || e2e_fail "$row: a second start ended with code $code: $(cat "$E2E_TMP/second.log")"
  e2e_wait 10 e2e_window 'Натройки' || e2e_fail "$row: the second start did not bring the first's settings window forward"
  [ "$(e2e_tray_icons)" -eq 1 ] || e2e_fail "$row: icons docked: $(e2e_tray_icons) (two copies side by side)"
  ! grep -q connected "$E2E_TMP/stranger.log" || e2e_fail "$row: a start connected to the other account's socket"
  stop_program "$row"
done
