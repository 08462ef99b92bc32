#!/bin/sh
# The real program under a window manager (openbox), as a user first starts
# it: its main window comes up at the default size, and neither GTK nor the
# toolkit prints a warning or a critical on the way (bare Xvfb never shows
# those that a window manager brings out). Closed through its window.
#
#   UnderWindowManager.sh PROGRAM          (DISPLAY set; openbox, xdotool)
set -eu
program=$1
: "${DISPLAY:?needs a display}"
for tool in openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool missing"; exit 1; }
done

work=$(mktemp -d /tmp/tarnvale-wm-XXXXXX)
manager=
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    [ -n "$manager" ] && kill "$manager" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM PIPE HUP
mkdir -p "$work/home"
# A runtime directory of its own: the single-instance socket of any other
# Tarnvale of this user would take the start over.
mkdir -m 700 "$work/run"

openbox >"$work/openbox.log" 2>&1 &
manager=$!
sleep 1

. "$(dirname "$0")/windows.sh"

HOME="$work/home" XDG_RUNTIME_DIR="$work/run" "$program" >"$work/out.log" 2>"$work/err.log" &
app=$!
wait_for 150 main_window || { echo "no main window"; cat "$work/err.log"; exit 1; }
sleep 1.5 # let it lay out, paint and tick

window=$(main_window)
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
echo "main window: $geometry"
# 800 x 600 with the frame; the client area is a little smaller.
width=${geometry%x*}
height=${geometry#*x}
[ "$width" -ge 780 ] && [ "$width" -le 800 ] && [ "$height" -ge 540 ] && [ "$height" -le 600 ] ||
    { echo "not at the default size"; exit 1; }

# Closed through its window: Alt+F4, then Return on the question.
for _ in 1 2 3 4 5; do
    focus_key "$(main_window)" alt+F4 || true
    wait_for 30 has_window 'Close\.\.\.' && break
done
focus_key "$(visible 'Close\.\.\.')" Return || { echo "the close question took no key"; exit 1; }
program_ends 300 || { echo "the program did not end in order"; exit 1; }

cat "$work/err.log"
if grep -E -e '-(WARNING|CRITICAL) \*\*' -e 'Warning:|Error:' "$work/err.log" >/dev/null; then
    echo "the toolkit complained under the window manager"
    exit 1
fi
echo "no warnings"
