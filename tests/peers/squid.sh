#!/bin/bash
# squid as an HTTP proxy that also carries ftp:// through its FTP gateway:
#   squid.sh start ROOT PORT OPEN_PORT | stop ROOT
# PORT asks for Basic authorization (basic_ncsa_auth; none gives 407),
# OPEN_PORT serves 127.0.0.1 without any. Nothing is cached, no name is
# looked up (use IP literals), and it stops within about a second.
# Its FTP gateway mishandles ranges: bytes=0- gives a 200 without range
# headers, bytes=k- a 206 whose body starts at 2k.
PEER_NAME=squid
. "$(dirname "$0")/lib.sh"

peer_start() {
    local root=$1 port=$2 open_port=${3:?usage: squid.sh start ROOT PORT OPEN_PORT}
    peer_prepare "$root" "$port" "$open_port"
    local d=$PEER_DIR
    printf '%s:%s\n' "$PEER_USER" "$(openssl passwd -apr1 "$PEER_PASSWORD")" >"$d/passwd"
    cat >"$d/squid.conf" <<CONF
http_port 127.0.0.1:$port
http_port 127.0.0.1:$open_port name=open
pid_filename $d/squid.pid
cache_log $d/cache.log
access_log stdio:$d/access.log
cache_store_log none
logfile_rotate 0
coredump_dir $d
netdb_filename none
cache deny all
cache_mem 8 MB
shutdown_lifetime 1 seconds
dns_nameservers 127.0.0.1
udp_incoming_address 127.0.0.1
icp_port 0
htcp_port 0
pinger_enable off
visible_hostname tarnvale-test-proxy
forwarded_for delete
via off
ftp_passive on
auth_param basic program /usr/lib/squid/basic_ncsa_auth $d/passwd
auth_param basic children 2 startup=1 idle=1
auth_param basic realm tarnvale
acl local_client src 127.0.0.1/32
acl open_port myportname open
acl logged_in proxy_auth REQUIRED
http_access allow local_client open_port
http_access allow local_client logged_in
http_access deny all
CONF
    # Its own service name keeps its shared-memory names apart from any other squid.
    peer_launch "$port" squid -N -n "tarnvale${port}x$$" -f "$d/squid.conf"
    port_answers "$open_port" || die "no answer on port $open_port"
}

peer_main "$@"
