#!/bin/sh
# One instance per user, two real processes on the display, in a runtime
# directory and HOME of their own: a second start hands its command line to
# the running instance over the private socket and ends with status 0, even
# when that instance was paused for longer than a sender waits; a socket
# left by a killed instance, or a listener that never answers, does not stop
# the next start from becoming the instance; a start that finds the
# configuration held by an instance that does not answer says so on its
# standard error, ends with a status other than 0 and touches nothing.
#
#   HandOver.sh PROGRAM            (DISPLAY set; xdotool, python3)
set -eu
program=$1
: "${DISPLAY:?needs a display}"

work=$(mktemp -d /tmp/tarnvale-handover-XXXXXX)
app=
helper=
cleanup() {
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null || true
    [ -n "$helper" ] && kill "$helper" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM PIPE HUP
mkdir -p "$work/home" "$work/out"
mkdir -m 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
socket="$work/run/tarnvale/socket"
config="$work/home/.Tarnvale"
head -c 300000 /dev/urandom >"$work/handed-over.bin"
head -c 200000 /dev/urandom >"$work/while-modal.bin"
for i in 1 2 3; do echo "$i" >"$work/paused-$i.bin"; done

fail() { echo "$1"; cat "$work/first.log" "$work/second.log" 2>/dev/null; exit 1; }
. "$(dirname "$0")/windows.sh"
gone() { ! kill -0 "$1" 2>/dev/null; }
start_first() {
    "$program" "$@" >>"$work/first.log" 2>&1 &
    app=$!
    wait_for 150 test -S "$socket" || fail "no socket"
}
# A second start must end by itself within $1 tenths of a second, with
# status 0 (it handed over).
second_start() {
    limit=$1
    shift
    (cd "$work" && "$program" "$@") >>"$work/second.log" 2>&1 &
    second=$!
    ended "$limit" "$second"
}
ended() {
    wait_for "$1" gone "$2" || { kill -9 "$2"; fail "the second start did not end"; }
    status=0
    wait "$2" || status=$?
    [ "$status" = 0 ] || fail "the second start ended with status $status"
}
# The TCP sockets a process listens on (state 0A in /proc/net/tcp*).
tcp_listeners() {
    for fd in /proc/"$1"/fd/*; do
        inode=$(readlink "$fd" 2>/dev/null | sed -n 's/^socket:\[\([0-9]*\)\]$/\1/p')
        [ -n "$inode" ] || continue
        awk -v i="$inode" '$4 == "0A" && $10 == i' /proc/net/tcp /proc/net/tcp6 2>/dev/null
    done
}

# 1. The first start, hidden: its socket is private, nothing listens on TCP.
start_first --hide
[ "$(stat -c %a "$work/run/tarnvale")" = 700 ] || fail "directory mode $(stat -c %a "$work/run/tarnvale")"
[ "$(stat -c %a "$socket")" = 600 ] || fail "socket mode $(stat -c %a "$socket")"
[ -z "$(tcp_listeners "$app")" ] || fail "listens on TCP: $(tcp_listeners "$app")"

# 2. A second start without addresses shows the hidden window and ends.
has_window '^Tarnvale$' && fail "shown despite --hide"
second_start 50
wait_for 50 has_window '^Tarnvale$' || fail "the hidden window was not shown"

# 3. With an address and a relative destination: the first instance offers
#    it in its new-download dialog; accepted, the file lands in the sender's
#    directory.
second_start 50 --destination=out "$work/handed-over.bin"
wait_for 100 has_window 'Add new download' || fail "no new-download dialog in the first instance"
# One more while that dialog is open: taken, and offered once it has closed
# (never a dialog inside the other's modal loop).
second_start 50 --destination=out "$work/while-modal.bin"
[ "$(xdotool search --all --pid "$app" --onlyvisible --name 'Add new download' | wc -l)" = 1 ] ||
    fail "a second dialog inside the first"
accept_new_download
# The next dialog follows (unless the same keys have accepted it already).
if wait_for 50 has_window 'Add new download'; then accept_new_download; fi
wait_for 300 cmp -s "$work/handed-over.bin" "$work/out/handed-over.bin" || fail "the handed-over address was not fetched"
wait_for 300 cmp -s "$work/while-modal.bin" "$work/out/while-modal.bin" || fail "the deferred address was not fetched"

# 3b. Paused (SIGSTOP) for longer than a sender waits: three starts at once
#     each hand over and end with status 0 once it runs again, and it offers
#     each address once: three dialogs, one after the other (each cancelled).
kill -STOP "$app"
pids=
for i in 1 2 3; do
    (cd "$work" && "$program" --destination=out "$work/paused-$i.bin") >>"$work/second.log" 2>&1 &
    pids="$pids $!"
done
sleep 4
kill -CONT "$app"
for pid in $pids; do ended 150 "$pid"; done
offered=
for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do
    wait_for 30 has_window 'Add new download' || break
    dialog=$(visible 'Add new download')
    case " $offered " in *" $dialog "*) ;; *) offered="$offered $dialog" ;; esac
    focus_key "$dialog" alt+c || true
    wait_for 30 sh -c "! xdotool search --all --pid $app --onlyvisible --name 'Add new download' | grep -qx $dialog" ||
        true
done
[ "$(echo $offered | wc -w)" = 3 ] || fail "offered $(echo $offered | wc -w) times for three addresses"

# 4. Killed, it leaves its socket behind: the next start becomes the instance.
kill -9 "$app"
wait "$app" 2>/dev/null || true
app=
test -S "$socket" || fail "no socket left behind"
start_first
wait_for 100 has_window '^Tarnvale$' || fail "no window after a stale socket"
kill -9 "$app"
wait "$app" 2>/dev/null || true
app=

# 5. A listener that accepts nothing and never answers: the start goes on
#    as its own instance after a few seconds.
rm -f "$socket"
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1]); s.listen(1); time.sleep(120)' "$socket" &
helper=$!
wait_for 50 test -S "$socket" || fail "no silent listener"
"$program" >>"$work/first.log" 2>&1 &
app=$!
wait_for 150 has_window '^Tarnvale$' || fail "a silent listener held up the start"
kill -9 "$app"
wait "$app" 2>/dev/null || true
app=
kill "$helper"
helper=

# 6. The configuration held (its instance lock taken) by an instance that
#    does not answer: the start says so and ends, touching no file.
rm -f "$socket" "$config" "$config.lock"
# (a killed process's lock may take a moment to go)
python3 -c '
import fcntl, os, sys, time
f = open(sys.argv[1], "a")
for _ in range(100):
    try:
        fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
        break
    except OSError:
        time.sleep(0.1)
f.truncate(0); f.write("%d\n" % os.getpid()); f.flush(); time.sleep(120)' "$config.lock" &
helper=$!
wait_for 50 test -s "$config.lock" || fail "no lock holder"
"$program" "$work/handed-over.bin" >/dev/null 2>"$work/refused.log" &
app=$!
wait_for 250 has_window 'Error\.\.\.' || fail "no box about the instance that does not answer"
focus_key "$(visible 'Error\.\.\.')" Return || fail "the box took no key"
wait_for 50 gone "$app" || fail "the refused start did not end"
status=0
wait "$app" || status=$?
app=
[ "$status" != 0 ] || fail "the refused start ended with status 0"
grep -q "did not answer" "$work/refused.log" && grep -q "already running" "$work/refused.log" ||
    fail "no message on the standard error: $(cat "$work/refused.log")"
[ ! -e "$config" ] || fail "the configuration file was touched"
[ ! -e "$socket" ] || fail "a socket was made"
echo "hand-over: ok"
