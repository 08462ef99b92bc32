#!/bin/bash
# The fault-injecting HTTP server (fault_http.py lists its scenarios):
#   httpfault.sh start ROOT PORT FTPFAULT_PORT | stop ROOT
# Its recordings and controls are in ROOT/httpfault (records/, control/).
PEER_NAME=httpfault
. "$(dirname "$0")/lib.sh"

peer_start() {
    local root=$1 port=$2 ftp_port=${3:?FTPFAULT_PORT}
    peer_prepare "$root" "$port"
    local here
    here=$(dirname "$0")
    # Copies in the peer's directory: nobody may not be able to read the source tree.
    cp "$here/fault_http.py" "$here/fault_common.py" "$PEER_DIR/"
    mkdir -p "$PEER_DIR/records" "$PEER_DIR/control"
    peer_launch "$port" "$PYTHON" "$PEER_DIR/fault_http.py" "$PEER_DATA" "$PEER_DIR" "$port" \
        "$ftp_port" "$PEER_USER" "$PEER_PASSWORD"
}

peer_main "$@"
