#!/bin/bash
# tinyproxy as an HTTP proxy with Basic authorization:
#   tinyproxy.sh start ROOT PORT | stop ROOT
# No credentials give 407, a wrong password 401; it does not forward ftp://.
PEER_NAME=tinyproxy
. "$(dirname "$0")/lib.sh"

peer_start() {
    local root=$1 port=$2
    peer_prepare "$root" "$port"
    local d=$PEER_DIR
    cat >"$d/tinyproxy.conf" <<CONF
Port $port
Listen 127.0.0.1
Bind 127.0.0.1
Timeout 60
LogFile "$d/tinyproxy.log"
LogLevel Info
PidFile "$d/tinyproxy.pid"
MaxClients 200
Allow 127.0.0.1
BasicAuth $PEER_USER $PEER_PASSWORD
ConnectPort 443
CONF
    peer_launch "$port" tinyproxy -d -c "$d/tinyproxy.conf"
}

peer_main "$@"
