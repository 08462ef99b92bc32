#!/bin/bash
# vsftpd as an anonymous-only FTP peer reading ROOT/data:
#   vsftpd.sh start ROOT PORT PASV_MIN PASV_MAX | stop ROOT
# Unprivileged it cannot chroot: "/" is the real root and only the data
# directory's real path leads to the files (a session starts in it).
# It keeps a REST position across other commands until the transfer.
# It exits with status 2 and prints nothing on an unknown option, or when run
# as nobody on a root-owned config: the config is handed to the server's user.
PEER_NAME=vsftpd
. "$(dirname "$0")/lib.sh"

peer_start() {
    local root=$1 port=$2 pasv_min=${3:?PASV_MIN} pasv_max=${4:?PASV_MAX}
    peer_prepare "$root" "$port"
    local d=$PEER_DIR
    cat >"$d/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$port
background=NO
run_as_launching_user=YES
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
anonymous_enable=YES
no_anon_password=YES
local_enable=NO
write_enable=NO
anon_root=$PEER_DATA
pasv_enable=YES
pasv_address=127.0.0.1
pasv_min_port=$pasv_min
pasv_max_port=$pasv_max
max_clients=0
max_per_ip=0
xferlog_enable=YES
vsftpd_log_file=$d/vsftpd.log
CONF
    peer_launch "$port" vsftpd "$d/vsftpd.conf"
}

peer_main "$@"
