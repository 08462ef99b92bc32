#!/bin/sh
# The real program left alone over stored lists: the time from its start to
# its mapped window, then its share of one core and its resident memory.
# Needs a display with a window manager (memory differs on bare Xvfb).
#
#   bench/real-idle.sh BUILD_DIR [IN_PROGRESS [FINISHED [SECONDS]]]
set -eu
build=$1
downloads=${2:-1000}
finished=${3:-1000}
seconds=${4:-30}
home=$(mktemp -d /tmp/tarnvale-idle-XXXXXX)
pid=
# The program closes on SIGTERM; its home goes only once it has.
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$home"' EXIT
"$build/bench/tarnvale_bench" --tick --downloads "$downloads" --finished "$finished" --home "$home"
mkdir -m 0700 "$home/run"
start=$(date +%s%N)
HOME=$home XDG_RUNTIME_DIR=$home/run "$build/app/tarnvale" >"$home/log" 2>&1 &
pid=$!
# The main window, not the small frame the start shows first to learn the
# window manager's frame sizes; polled every 10 ms (xdotool's --sync polls
# every half second).
main_window_mapped() {
    for w in $(xdotool search --onlyvisible --pid "$pid" --name '^Tarnvale$' 2>/dev/null); do
        width=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
        [ "${width:-0}" -gt 100 ] && return 0
    done
    return 1
}
until main_window_mapped; do sleep 0.01; done
mapped=$(date +%s%N)
sleep 12 # what start-up leaves to idle time is done, the first save pass (10 s) included
ticks=$(getconf CLK_TCK)
before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
sleep "$seconds"
after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
awk -v a="$before" -v b="$after" -v t="$ticks" -v s="$seconds" -v r="$rss" -v m0="$start" -v m1="$mapped" \
    -v d="$downloads" -v f="$finished" 'BEGIN {
    printf "Tarnvale idle: %d in progress, %d finished\n", d, f
    printf "  start to mapped window %.2f s\n", (m1 - m0) / 1e9
    printf "  idle                   %.2f %% of one core over %d s\n", (b - a) / t / s * 100, s
    printf "  resident               %.1f MB\n", r / 1024
}'
