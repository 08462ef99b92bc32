#!/bin/bash
# The fault-injecting FTP server (fault_ftp.py lists its scenarios):
#   ftpfault.sh start ROOT PORT | stop ROOT
# Its recordings and controls are in ROOT/ftpfault (records/, control/).
PEER_NAME=ftpfault
. "$(dirname "$0")/lib.sh"

peer_start() {
    local root=$1 port=$2
    peer_prepare "$root" "$port"
    local here
    here=$(dirname "$0")
    # Copies in the peer's directory: nobody may not be able to read the source tree.
    cp "$here/fault_ftp.py" "$here/fault_common.py" "$PEER_DIR/"
    mkdir -p "$PEER_DIR/records" "$PEER_DIR/control"
    peer_launch "$port" "$PYTHON" "$PEER_DIR/fault_ftp.py" "$PEER_DATA" "$PEER_DIR" "$port"
}

peer_main "$@"
