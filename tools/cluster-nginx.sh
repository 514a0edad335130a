#!/usr/bin/env bash
# Writes the nginx configuration of a server cluster on loopback to standard output: one address
# in front of several servers, which keeps a browser on the server that answered it first (the
# servers keep their sessions in memory). nginx then keeps its pid file, logs and temporary files
# in the given folder.
#   tools/cluster-nginx.sh <port> <folder> <server port>...
set -euo pipefail
port=$1
folder=$2
shift 2

servers=""
choices=""
for backend in "$@"; do
    servers+="        server 127.0.0.1:$backend;"$'\n'
    choices+="        \"127.0.0.1:$backend\" 127.0.0.1:$backend;"$'\n'
done

cat <<CONF
worker_processes 1;
pid $folder/nginx.pid;
error_log $folder/error.log;
events {
    worker_connections 512;
}
http {
    access_log $folder/access.log;
    client_body_temp_path $folder/body;
    proxy_temp_path $folder/proxy;
    fastcgi_temp_path $folder/fastcgi;
    uwsgi_temp_path $folder/uwsgi;
    scgi_temp_path $folder/scgi;

    upstream orvane {
$servers    }
    # The server that answered a browser is named in a cookie of the proxy's own; only the
    # servers above are taken from it, anything else goes to the next one in turn.
    map \$cookie_orvaneserver \$orvane_server {
$choices        default orvane;
    }
    server {
        listen 127.0.0.1:$port;
        # The servers apply their own limits to what they receive.
        client_max_body_size 0;
        location / {
            proxy_pass http://\$orvane_server;
            proxy_set_header Host \$host;
            proxy_set_header X-Forwarded-For \$proxy_add_x_forwarded_for;
            # How the browser reached the proxy: over HTTPS the servers mark their cookies
            # Secure, and they take a form only from a page of that address.
            proxy_set_header X-Forwarded-Proto \$scheme;
            proxy_set_header X-Forwarded-Host \$http_host;
            proxy_buffering off;
            add_header Set-Cookie "orvaneserver=\$upstream_addr; Path=/; HttpOnly; SameSite=Lax" always;
        }
    }
}
CONF
