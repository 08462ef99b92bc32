# Shell helpers of the end-to-end scripts (sourced): waiting, and the windows
# of the program whose process id is in $app.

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
