#!/bin/sh
# The real program under a window manager (openbox), as a user runs it.
#
#   UnderWindowManager.sh PROGRAM [CHECK]   (DISPLAY set; openbox, xdotool,
#                                            xprop, xwininfo; trayer for
#                                            "tray" and "position")
#
# CHECK is one of
#   start     (the default) a first start comes up at the default size, and
#             neither GTK nor the toolkit prints a warning or a critical on
#             the way, nor while the window is shrunk to its minimum and
#             grown again (bare Xvfb never shows those that a window manager
#             brings out); closed through its window.
#   german    the same in German.
#   tray      with a tray (trayer): ten rounds of minimising through the
#             window manager and bringing the window back, in turn by a
#             click on the icon, by the icon menu's "Show the main window"
#             and by a second start; each time the window comes back mapped,
#             in the normal state, not iconic and on top.
#   position  with a tray: the frame comes back where it was left, at its
#             size, at every start, whichever way the program was closed
#             (its window, the icon menu while hidden in the tray, SIGTERM).
set -eu
program=$1
check=${2:-start}
: "${DISPLAY:?needs a display}"
for tool in openbox xdotool xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "$tool missing"; exit 1; }
done

work=$(mktemp -d /tmp/tarnvale-wm-XXXXXX)
manager=
tray=
app=
cleanup() {
    # A program left with a question open would outlive a plain TERM.
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null || true
    [ -n "$tray" ] && kill "$tray" 2>/dev/null || true
    [ -n "$manager" ] && kill "$manager" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM PIPE HUP
mkdir -p "$work/home"
# A runtime directory of its own: the single-instance socket of any other
# Tarnvale of this user would take the start over.
mkdir -m 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"

openbox >"$work/openbox.log" 2>&1 &
manager=$!
sleep 1

. "$(dirname "$0")/windows.sh"

fail() { echo "$1"; cat "$work/err.log" 2>/dev/null; exit 1; }
start_tray() {
    command -v trayer >/dev/null || fail "trayer missing"
    trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel --height 32 \
        >"$work/trayer.log" 2>&1 &
    tray=$!
    sleep 1
}
start_program() {
    "$program" >>"$work/out.log" 2>>"$work/err.log" &
    app=$!
    wait_for 150 main_window || fail "no main window"
    sleep 1.5 # let it lay out, paint and tick
    window=$(main_window)
}
ended() { program_ends 300 || fail "the program did not end in order"; }
# Closed through its window: Alt+F4, then Return on the question (its
# caption in English or German).
question='^(Close|Beenden)\.\.\.$'
close_through_window() {
    for _ in 1 2 3 4 5; do
        focus_key "$window" alt+F4 || true
        wait_for 30 has_window "$question" && break
    done
    focus_key "$(visible "$question")" Return || fail "the close question took no key"
    ended
}
no_warnings() {
    if grep -E -e '-(WARNING|CRITICAL) \*\*' -e 'Warning:|Error:' "$work/err.log" >/dev/null; then
        cat "$work/err.log"
        fail "the toolkit complained under the window manager"
    fi
}

# The window manager's frame around the client window $1.
frame_of() { xwininfo -id "$1" -children | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p'; }
# "x y width height" of window $1 on the screen.
placement() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
# The docked icon: the program's small window that trayer holds.
tray_icon() {
    for w in $(xdotool search --all --pid "$app" 2>/dev/null); do
        [ "$(xwininfo -id "$w" | sed -n 's/.*Map State: //p')" = IsViewable ] || continue
        size=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p')
        [ "${size%x*}" -le 40 ] && { echo "$w"; return 0; }
    done
    return 1
}
click_icon() { # button $1 on the icon
    eval "$(xdotool getwindowgeometry --shell "$(tray_icon)")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click "$1"
}
# The icon menu's item $1 (counted from the top, or "last").
tray_menu_item() {
    click_icon 3
    sleep 0.7
    if [ "$1" = last ]; then xdotool key Up Return; else xdotool key Down Return; fi
}
mapped() { [ "$(xwininfo -id "$window" | sed -n 's/.*Map State: //p')" = IsViewable ]; }
unmapped() { ! mapped; }
# Mapped, WM_STATE normal, WM_HINTS not iconic, and no other client window
# above it but the tray (a dock, always on top).
restored() {
    mapped || return 1
    xprop -id "$window" WM_STATE | grep -q 'window state: Normal' || return 1
    ! xprop -id "$window" WM_HINTS | grep -q 'Iconic' || return 1
    frame=$(printf '0x%x' "$window")
    top=$(xprop -root _NET_CLIENT_LIST_STACKING | tr ',' '\n' | sed -n 's/.*\(0x[0-9a-f]*\).*/\1/p' |
        while read -r w; do xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q DOCK || echo "$w"; done | tail -1)
    [ "$top" = "$frame" ]
}

check_start() {
    start_program
    geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
    echo "main window: $geometry"
    # 800 x 600 with the frame; the client area is a little smaller.
    width=${geometry%x*}
    height=${geometry#*x}
    [ "$width" -ge 780 ] && [ "$width" -le 800 ] && [ "$height" -ge 540 ] && [ "$height" -le 600 ] ||
        fail "not at the default size"
    # From larger down to the least the window allows, and back.
    for size in "1100 800" "798 575" "600 400" "1 1" "800 600"; do
        xdotool windowsize "$window" $size
        sleep 0.7
    done
    close_through_window
    cat "$work/err.log"
    no_warnings
    echo "no warnings"
}

check_german() {
    # A German system locale of the test's own, and the stored choice.
    localedef -i de_DE -f UTF-8 "$work/de_DE.UTF-8" >/dev/null 2>&1 || true
    [ -d "$work/de_DE.UTF-8" ] || fail "localedef could not make de_DE"
    export LOCPATH="$work"
    printf '[config]\nlanguage=87\n' >"$HOME/.Tarnvale"
    check_start
    grep -q '^language=87' "$HOME/.Tarnvale" || fail "the language was not kept"
}

check_tray() {
    start_tray
    start_program
    wait_for 100 tray_icon || fail "the icon did not dock"
    for round in 1 2 3 4 5 6 7 8 9 10; do
        xdotool windowminimize "$window"
        wait_for 50 unmapped || fail "round $round: not hidden to the tray"
        sleep 0.3
        case $((round % 3)) in
        1) how="the icon"; click_icon 1 ;;
        2) how="the icon menu"; tray_menu_item 1 ;;
        0) how="a second start"; "$program" >>"$work/out.log" 2>>"$work/err.log" || true ;;
        esac
        wait_for 50 restored || {
            xprop -id "$window" WM_STATE WM_HINTS
            fail "round $round: not back through $how"
        }
        echo "round $round: back through $how"
    done
    close_through_window
    no_warnings
}

check_position() {
    start_tray
    start_program
    place_and_close 130 150 900 650
    # Where a new window starts, at the smallest size.
    place_and_close 0 0 1 1
    close_through_window
    no_warnings
}
# Puts the frame at $1,$2 and the client area at $3 x $4, then closes and
# starts the program again after each way of closing; ends with it closed.
place_and_close() {
    xdotool windowmove "$(frame_of "$window")" "$1" "$2"
    xdotool windowsize "$window" "$3" "$4"
    sleep 1
    left=$(placement "$(frame_of "$window")")
    echo "left at: $left"
    for how in window tray signal window tray signal; do
        case $how in
        window) close_through_window ;;
        tray)
            xdotool windowminimize "$window"
            wait_for 50 unmapped || fail "not hidden to the tray"
            tray_menu_item last # Close the program
            ended
            ;;
        signal)
            kill -TERM "$app"
            ended
            ;;
        esac
        start_program
        now=$(placement "$(frame_of "$window")")
        echo "after a close through the $how: $now"
        [ "$now" = "$left" ] || fail "the frame moved or changed its size"
    done
}

case $check in
start) check_start ;;
german) check_german ;;
tray) check_tray ;;
position) check_position ;;
*) fail "unknown check $check" ;;
esac
