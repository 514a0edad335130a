#!/usr/bin/env bash
# Writes the nginx configuration of a server cluster on loopback to standard output: one address
# in front of several servers, which keeps a browser on the server that answered it first (the
# servers keep their sessions in memory) as long as that server lives. nginx then keeps its pid
# file, logs and temporary files in the given folder.
#   tools/cluster-nginx.sh <port> <folder> <server port>...
set -euo pipefail
port=$1
folder=$2
shift 2

# A server that refused a connection (or took none within the connect time-out) is left out for
# the fail time-out, then tried again.
health="max_fails=1 fail_timeout=10s"
groups=""
servers=""
choices=""
for backend in "$@"; do
    # The group of a browser kept on this server: the others stand in while it is down, and the
    # browser then stays on the one that answered it (it signs in there again).
    groups+="    upstream orvane_$backend {"$'\n'"        server 127.0.0.1:$backend $health;"$'\n'
    for other in "$@"; do
        [ "$other" = "$backend" ] || groups+="        server 127.0.0.1:$other $health backup;"$'\n'
    done
    groups+="    }"$'\n'
    servers+="        server 127.0.0.1:$backend $health;"$'\n'
    choices+="        \"127.0.0.1:$backend\" orvane_$backend;"$'\n'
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
$groups
    # The server that answered a browser is named in a cookie of the proxy's own; only the
    # servers above are taken from it, anything else goes to the next one in turn.
    map \$cookie_orvaneserver \$orvane_server {
$choices        default orvane;
    }
    # The server that answered: the last one tried when another failed before it (none when
    # every server failed).
    map \$upstream_addr \$orvane_answered {
        "~(?<answered>[0-9.]+:[0-9]+)\$" \$answered;
        default "";
    }
    server {
        listen 127.0.0.1:$port;
        # The servers apply their own limits to what they receive.
        client_max_body_size 0;
        location / {
            proxy_pass http://\$orvane_server;
            # A request that a server could not take, or lost before it answered, goes to the
            # next one; a POST only when it never reached the first (no form is sent twice).
            proxy_next_upstream error timeout;
            proxy_connect_timeout 5s;
            proxy_set_header Host \$host;
            # The servers believe these headers only from the addresses of their
            # RECEPTION/RELAYPEERS, which the run script sets to this proxy's (loopback).
            proxy_set_header X-Forwarded-For \$proxy_add_x_forwarded_for;
            # How the browser reached the proxy: over HTTPS the servers mark their cookies
            # Secure, and they take a form only from a page of that address.
            proxy_set_header X-Forwarded-Proto \$scheme;
            proxy_set_header X-Forwarded-Host \$http_host;
            proxy_buffering off;
            add_header Set-Cookie "orvaneserver=\$orvane_answered; Path=/; HttpOnly; SameSite=Lax" always;
        }
    }
}
CONF
