#!/bin/sh
# The real program ends in order on a signal whatever is open: the
# new-download dialog (Ctrl+N) or the close question, a box of the toolkit
# (Alt+F4), where a second signal follows the first at once; and the moment
# its window shows over a long stored list, which a worker may still be
# loading. Each run ends with exit status 0 within 25 s of the signal and
# the window state stored, and the stored downloads stay as they were.
#
#   SignalClose.sh PROGRAM      (DISPLAY set; xdotool)
set -eu
program=$1
: "${DISPLAY:?needs a display}"
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 1; }

work=$(mktemp -d /tmp/tarnvale-signal-XXXXXX)
app=
cleanup() {
    [ -n "$app" ] && kill -KILL "$app" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM PIPE HUP
mkdir -p "$work/home"
mkdir -m 700 "$work/run" # the single-instance socket stays this test's own
export XDG_RUNTIME_DIR="$work/run"
config="$work/home/.Tarnvale"

. "$(dirname "$0")/windows.sh"

# run KEY WINDOW SIGNALS: opens WINDOW with KEY on the main window, sends
# SIGNALS one right after the other, and waits for the end.
run() {
    rm -f "$config"
    HOME="$work/home" "$program" --notray &
    app=$!
    wait_for 150 main_window || { echo "$1: no main window"; exit 1; }
    for _ in 1 2 3 4 5; do
        focus_key "$(main_window)" "$1" || true
        wait_for 30 has_window "$2" && break
    done
    has_window "$2" || { echo "$1: no window $2"; exit 1; }
    sleep 0.5
    for signal in $3; do
        kill -"$signal" "$app" 2>/dev/null || true
    done
    program_ends 250 || { echo "$1: not ended in order within 25 s of the signal"; exit 1; }
    grep -q '^width=' "$config" || { echo "$1: window state not stored"; exit 1; }
}

# while_loading COUNT: COUNT stored downloads in progress and as many
# finished; the signal comes as soon as the window shows.
while_loading() {
    awk -v n="$1" 'BEGIN {
        print "[config]"; print "graphshow=1"; print "[files]"; print "[files/inprogress]"
        for (i = 0; i < n; i++) {
            printf "[files/inprogress/file-%05d.iso]\nindex=%d\nstatus=0\nparts=2\nsize=2000\nsizepart1=1000\n", i, i
            printf "sizepart2=1000\ndestination=/tmp\nurl1=http://127.0.0.1:1/file-%05d.iso\n", i
        }
        print "[files/finished]"
        for (i = 0; i < n; i++)
            printf "[files/finished/done-%05d.iso]\nstatus=3\nsize=%d\ndate_end=%d\n", i, i, 1700000000 + i
    }' >"$config"
    sed -n '/^\[files\]$/,$p' "$config" >"$work/stored"
    HOME="$work/home" "$program" --notray &
    app=$!
    wait_for 150 main_window || { echo "while loading: no main window"; exit 1; }
    kill -TERM "$app"
    program_ends 250 || { echo "while loading: not ended in order within 25 s of the signal"; exit 1; }
    grep -q '^width=' "$config" || { echo "while loading: window state not stored"; exit 1; }
    sed -n '/^\[files\]$/,$p' "$config" | cmp -s - "$work/stored" ||
        { echo "while loading: the stored downloads changed"; exit 1; }
}

run ctrl+n 'Add new download' TERM
run alt+F4 'Close\.\.\.' "HUP TERM"
while_loading 4000
echo "signal close: ok"
