# Shared start/stop machinery of the test peers; sourced by each peer script.
#
# A peer script is called as
#   SCRIPT start ROOT PORT [MORE...]   start the server, wait until it answers
#   SCRIPT stop ROOT                   stop the server started from ROOT
# where ROOT is the peers' temporary directory: the served files are in
# ROOT/data, everything of one peer (config, logs, pid, state) in ROOT/NAME.
#
# Servers bind 127.0.0.1 only. Run as root, they drop to nobody:nogroup.
# Each runs in the foreground of its own session with its output in files, so
# the pid we record is the server's own and stopping it touches nothing else.

set -eu

PEER_USER=${PEER_USER:-tarnvale}
PEER_PASSWORD=${PEER_PASSWORD:-peerpass42}
PYTHON=/usr/bin/python3   # Debian's, with Debian's modules; not the first on PATH

peer_log() { echo "$PEER_NAME: $*" >&2; }
die() { peer_log "$*"; exit 1; }

is_root() { [ "$(id -u)" = 0 ]; }

# State of a process ("" when gone); a zombie counts as gone.
pid_alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

# True when the process was started for DIR: its command line names DIR.
# Guards against a recycled pid before anything is signalled.
pid_is_ours() {
    tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | grep -qF -- "$2"
}

# Free means nobody listens on 127.0.0.1:PORT or on the wildcard address.
# SO_REUSEADDR keeps connections in TIME_WAIT from counting as busy.
port_free() {
    "$PYTHON" - "$1" <<'EOF'
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError:
    sys.exit(1)
EOF
}

port_answers() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

show_logs() {
    local f
    for f in "$PEER_DIR"/*.log; do
        [ -s "$f" ] || continue
        echo "---- $f" >&2
        tail -n 30 "$f" >&2
    done
}

# peer_prepare ROOT PORT...: a fresh, empty ROOT/NAME; every port must be free.
peer_prepare() {
    PEER_ROOT=$1
    shift
    PEER_DIR=$PEER_ROOT/$PEER_NAME
    PEER_DATA=$PEER_ROOT/data
    [ -d "$PEER_DATA" ] || die "no data directory $PEER_DATA (the data set-up runs first)"
    stop_server quiet
    local port
    for port in "$@"; do
        port_free "$port" || die "port $port is busy: another program holds it; choose another TARNVALE_PEER_PORT_BASE"
    done
    rm -rf "$PEER_DIR"
    mkdir -p "$PEER_DIR"
}

# peer_launch PORT CMD...: start CMD as the server and wait until it answers
# on PORT with its own pid still alive.
peer_launch() {
    local port=$1
    shift
    if is_root; then
        chown -R nobody:nogroup "$PEER_DIR"
        set -- setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
    fi
    (cd "$PEER_DIR" && exec setsid "$@") >"$PEER_DIR/stdout.log" 2>"$PEER_DIR/stderr.log" </dev/null &
    local pid=$!
    echo "$pid" >"$PEER_DIR/server.pid"
    local i
    for i in $(seq 200); do
        if ! pid_alive "$pid"; then
            show_logs
            die "the server exited at start"
        fi
        if port_answers "$port"; then
            peer_log "pid $pid answers on 127.0.0.1:$port"
            return 0
        fi
        sleep 0.1
    done
    show_logs
    kill -KILL "$pid" 2>/dev/null || true
    die "no answer on port $port within 20 s"
}

# Stops the server recorded in PEER_DIR and the children it forked.
stop_server() {
    local quiet=${1:-} pidfile=$PEER_DIR/server.pid pid children i
    [ -f "$pidfile" ] || { [ -n "$quiet" ] || peer_log "not running"; return 0; }
    pid=$(cat "$pidfile")
    if pid_alive "$pid" && pid_is_ours "$pid" "$PEER_DIR"; then
        children=$(pgrep -P "$pid" || true)
        kill -TERM "$pid" 2>/dev/null || true
        for i in $(seq 100); do
            pid_alive "$pid" || break
            sleep 0.1
        done
        if pid_alive "$pid"; then
            peer_log "pid $pid ignored TERM; killing it"
            kill -KILL "$pid" 2>/dev/null || true
        fi
        for i in $children; do
            if pid_alive "$i"; then kill -TERM "$i" 2>/dev/null || true; fi
        done
        [ -n "$quiet" ] || peer_log "stopped pid $pid"
    fi
    rm -f "$pidfile"
}

# The entry point of every peer script: peer_main "$@" after defining
# peer_start (called with ROOT PORT MORE...).
peer_main() {
    local action=${1:-}
    case "$action" in
    start)
        [ $# -ge 3 ] || die "usage: $0 start ROOT PORT [MORE...]"
        shift
        peer_start "$@"
        ;;
    stop)
        [ $# -ge 2 ] || die "usage: $0 stop ROOT"
        PEER_DIR=$2/$PEER_NAME
        stop_server
        ;;
    *)
        die "usage: $0 start ROOT PORT [MORE...] | stop ROOT"
        ;;
    esac
}
