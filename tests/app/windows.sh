# Shell helpers of the tests that drive the real program's windows with
# xdotool (end to end, hand-over, window manager); sourced. They look at the
# windows of the process "$app".

# The test display has no accessibility bus; one that an earlier test's
# program announced on the display may point into a directory gone since.
export NO_AT_BRIDGE=1
# GTK's settings stay in memory: the program's choosers reach neither dconf,
# a session bus, nor the settings of the desktop the tests run on.
export GSETTINGS_BACKEND=memory

# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_for() {
    n=$1
    shift
    while [ "$n" -gt 0 ]; do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
        n=$((n - 1))
    done
    return 1
}
# Only the program's own windows; other tests' windows come and go meanwhile.
visible() { xdotool search --all --pid "$app" --onlyvisible --name "$1" 2>/dev/null | head -1; }
has_window() { [ -n "$(visible "$1")" ]; }
main_window() {
    for w in $(xdotool search --all --pid "$app" --onlyvisible --name '^Tarnvale$' 2>/dev/null); do
        width=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
        [ "${width:-0}" -gt 100 ] && { echo "$w"; return 0; }
    done
    return 1
}
# Gives window $1 the focus and types key $2 there; false when the focus has
# not arrived within 10 s (xdotool's --sync alone waits for as long as the
# focus stays elsewhere, which would leave a test hanging without a word).
focus_key() { timeout 10 xdotool windowfocus --sync "$1" key "$2" 2>/dev/null; }
# Accepts the new-download dialog (Alt-O). A key may come before the dialog
# takes input: press again until it closes.
accept_new_download() {
    for _ in 1 2 3 4 5; do
        sleep 0.5
        dialog=$(visible 'Add new download')
        [ -n "$dialog" ] || break
        focus_key "$dialog" alt+o || true
        wait_for 30 sh -c "! xdotool search --all --pid $app --onlyvisible --name 'Add new download' 2>/dev/null | grep -q ." && break
    done
}
# Waits up to $1 tenths of a second for the process "$app" to end; false
# unless it ended with exit status 0. "$app" is cleared once it has ended.
program_ends() {
    gone() { ! kill -0 "$app" 2>/dev/null; }
    wait_for "$1" gone || return 1
    status=0
    wait "$app" || status=$?
    app=
    [ "$status" = 0 ] || { echo "exit status $status"; return 1; }
}
