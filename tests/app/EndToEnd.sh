#!/bin/sh
# The real program on the display, end to end: started with an address (on
# the loopback nginx, or a local file) and the new-download dialog accepted,
# the file fetched byte for byte, the record
# filed under "files/finished", the program closed through its window, then
# started again showing the finished download (a screenshot of its Finished
# page is left as end-to-end-finished.png in the working directory).
#
#   EndToEnd.sh PROGRAM [ADDRESS EXPECTED-FILE]
#                               (DISPLAY set; xdotool, and trayer when there)
set -eu
program=$1
address=${2:-}
expected=${3:-}
: "${DISPLAY:?needs a display}"
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 1; }

work=$(mktemp -d /tmp/tarnvale-e2e-XXXXXX)
tray=
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    [ -n "$tray" ] && kill "$tray" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM PIPE HUP
mkdir -p "$work/home" "$work/out"
# A runtime directory of its own: the program's single-instance socket lives
# there, so parallel tests and other checkouts never hand over to this one.
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
head -c 800000 /dev/urandom >"$work/source.bin"
if [ -z "$address" ]; then
    address="$work/source.bin"
    expected="$work/source.bin"
fi
name=${address##*/}
config="$work/home/.Tarnvale"

if command -v trayer >/dev/null; then
    trayer >/dev/null 2>&1 &
    tray=$!
fi

. "$(dirname "$0")/windows.sh"
close_program() {
    for _ in 1 2 3 4 5; do
        sleep 0.5
        focus_key "$(main_window)" alt+F4 || true
        wait_for 30 has_window 'Close\.\.\.' && break
    done
    has_window 'Close\.\.\.' || { echo "no close question"; exit 1; }
    sleep 0.5
    focus_key "$(visible 'Close\.\.\.')" Return || { echo "the close question took no key"; exit 1; }
    alive() { kill -0 "$app" 2>/dev/null; }
    gone() { ! alive; }
    wait_for 300 gone || { echo "the program did not end"; exit 1; }
    status=0
    wait "$app" || status=$?
    app=
    [ "$status" = 0 ] || { echo "exit status $status"; exit 1; }
}

# 1. Started with an address: the dialog opens prefilled; OK (Alt-O).
HOME="$work/home" "$program" --destination="$work/out" "$address" &
app=$!
wait_for 150 has_window 'Add new download' || { echo "no new-download dialog"; exit 1; }
accept_new_download

# 2. Fetched byte for byte and filed as finished.
wait_for 300 cmp -s "$expected" "$work/out/$name" || { echo "file differs or missing"; exit 1; }
wait_for 100 grep -qF "[files/finished/$name]" "$config" || { echo "not filed as finished"; exit 1; }
grep -qF "[files/inprogress/$name]" "$config" && { echo "still in progress"; exit 1; }

# 3. Closed through its window: the state is stored.
wait_for 50 main_window || { echo "no main window"; exit 1; }
close_program
grep -q '^details=1' "$config" || { echo "window state not stored"; exit 1; }

# 4. Started again: the finished download is listed on the Finished page.
HOME="$work/home" "$program" &
app=$!
wait_for 150 main_window || { echo "no main window after the restart"; exit 1; }
w=$(main_window)
xdotool mousemove --window "$w" 265 122 click 1
sleep 1
if command -v import >/dev/null; then import -window "$w" end-to-end-finished.png || true; fi
close_program
grep -qF "[files/finished/$name]" "$config" || { echo "finished record lost"; exit 1; }
echo "end to end: ok"
