#!/bin/bash
# nginx as the standard HTTP peer: usage  nginx.sh start ROOT PORT | stop ROOT
#   /NAME                 the files of ROOT/data, with byte ranges (206 on Range;
#                         nginx sends Accept-Ranges only on its 200 replies)
#   /redirect/NAME        302 to the absolute address of /NAME
#   /redirect-relative/NAME  302 with the plain path /NAME as Location
#   /disposition/NAME     /NAME with Content-Disposition: attachment; filename="served.bin"
#   /auth/NAME            /NAME behind Basic authorization (PEER_USER, PEER_PASSWORD)
PEER_NAME=nginx
. "$(dirname "$0")/lib.sh"

peer_start() {
    local root=$1 port=$2
    peer_prepare "$root" "$port"
    local d=$PEER_DIR
    mkdir -p "$d/temp"
    printf '%s:%s\n' "$PEER_USER" "$(openssl passwd -apr1 "$PEER_PASSWORD")" >"$d/htpasswd"
    cat >"$d/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $d/nginx.pid;
error_log $d/error.log info;
events { worker_connections 512; }
http {
    include /etc/nginx/mime.types;
    types {
        application/metalink+xml metalink;
        application/metalink4+xml meta4;
    }
    default_type application/octet-stream;
    access_log $d/access.log;
    client_body_temp_path $d/temp/body;
    proxy_temp_path $d/temp/proxy;
    fastcgi_temp_path $d/temp/fastcgi;
    uwsgi_temp_path $d/temp/uwsgi;
    scgi_temp_path $d/temp/scgi;
    sendfile on;
    server {
        listen 127.0.0.1:$port;
        server_name _;
        root $PEER_DATA;
        location / { }
        location ~ ^/redirect/(.*)\$ { return 302 /\$1; }
        location ~ ^/redirect-relative/(.*)\$ {
            absolute_redirect off;
            return 302 /\$1;
        }
        location /disposition/ {
            alias $PEER_DATA/;
            add_header Content-Disposition 'attachment; filename="served.bin"';
        }
        location /auth/ {
            alias $PEER_DATA/;
            auth_basic "Tarnvale tests";
            auth_basic_user_file $d/htpasswd;
        }
    }
}
CONF
    peer_launch "$port" nginx -p "$d/" -e "$d/error.log" -c "$d/nginx.conf"
}

peer_main "$@"
