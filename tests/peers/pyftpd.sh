#!/bin/bash
# pyftpdlib as an FTP peer with a user (PEER_USER, PEER_PASSWORD) and
# anonymous access, both reading ROOT/data:
#   pyftpd.sh start ROOT PORT PASV_MIN PASV_MAX | stop ROOT
PEER_NAME=pyftpd
. "$(dirname "$0")/lib.sh"

peer_start() {
    local root=$1 port=$2 pasv_min=${3:?PASV_MIN} pasv_max=${4:?PASV_MAX}
    peer_prepare "$root" "$port"
    # A copy in the peer's directory: nobody may not be able to read the source tree.
    cp "$(dirname "$0")/pyftpd_server.py" "$PEER_DIR/"
    peer_launch "$port" "$PYTHON" "$PEER_DIR/pyftpd_server.py" "$PEER_DATA" "$port" \
        "$pasv_min" "$pasv_max" "$PEER_USER" "$PEER_PASSWORD" "$PEER_DIR/pyftpd.log"
}

peer_main "$@"
