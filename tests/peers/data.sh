#!/bin/bash
# The peers' temporary directory and the files they serve.
#   data.sh setup ROOT NGINX_PORT PYFTPD_PORT   a fresh ROOT with ROOT/data filled
#   data.sh cleanup ROOT                        stop what still runs from ROOT, remove it
# ROOT must be an absolute path whose last part starts with "tarnvale-peers".
PEER_NAME=data
. "$(dirname "$0")/lib.sh"

check_root() {
    case "$1" in
    /*/tarnvale-peers*) ;;
    *) die "refusing $1 as the peers' directory" ;;
    esac
    [ ! -L "$1" ] || die "$1 is a symbolic link"
}

# Servers left by an interrupted run are ours: stop them by their recorded pid.
stop_leftovers() {
    local pidfile
    for pidfile in "$1"/*/server.pid; do
        [ -f "$pidfile" ] || continue
        PEER_DIR=$(dirname "$pidfile")
        stop_server quiet
    done
}

case "${1:-}" in
setup)
    [ $# = 4 ] || die "usage: $0 setup ROOT NGINX_PORT PYFTPD_PORT"
    check_root "$2"
    if [ -d "$2" ]; then
        stop_leftovers "$2"
        rm -rf "$2"
    fi
    mkdir -m 755 "$2"
    mkdir -m 755 "$2/data"
    "$PYTHON" "$(dirname "$0")/make_data.py" "$2/data" "$3" "$4"
    ;;
cleanup)
    [ $# = 2 ] || die "usage: $0 cleanup ROOT"
    check_root "$2"
    [ -d "$2" ] || exit 0
    stop_leftovers "$2"
    rm -rf "$2"
    ;;
*)
    die "usage: $0 setup ROOT NGINX_PORT PYFTPD_PORT | cleanup ROOT"
    ;;
esac
