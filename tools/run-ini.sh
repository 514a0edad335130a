#!/usr/bin/env bash
# Writes the ini file of the server that run.sh runs to standard output.
#   tools/run-ini.sh <port> <company list database> <source folder>
#   ZQ_ADDRESS  the address to listen on (default 127.0.0.1, loopback only; empty: every
#               interface)
#   ZQ_DB_DRIVER, ZQ_DB_SERVER, ZQ_DB_NAME, ZQ_DB_USER, ZQ_DB_PASSWORD  another database than the
#               SQLite company list (the name then stands for the list database's file)
#   ZQ_CLUSTER  1: cluster mode (several servers on one company database)
#   ZQ_RELAYPEERS  the addresses of the proxies in front of the server (comma-separated): only
#               from these does the server take the client's address, the scheme and the host
#               that X-Forwarded-For, X-Forwarded-Proto and X-Forwarded-Host name
set -euo pipefail
port=$1
list=$2
root=$3
# Only this machine reaches the server unless another address is asked for; an empty
# ZQ_ADDRESS is kept as it is and means every interface.
address=${ZQ_ADDRESS-127.0.0.1}
# The server's default count of workers; each may hold a connection of its own at once (on
# SQLite readers share the file with the one writer), so the pool is as wide.
workers=8

cat <<INI
[SERVICE]
NAME=Orvane$port

[RECEPTION]
PORT=$port
IPADDR=$address
ALLOWHTTPCONNECT=1
WORKERS=$workers
; A signed-in user is signed out after this many seconds without a request.
LINGERING=1800
INI
if [ -n "${ZQ_RELAYPEERS:-}" ]; then
    echo "; The proxies whose X-Forwarded-For, X-Forwarded-Proto and X-Forwarded-Host count."
    echo "RELAYPEERS=$ZQ_RELAYPEERS"
fi
cat <<INI

[DATABASE]
DRIVER=${ZQ_DB_DRIVER:-SQLite3}
SERVER=${ZQ_DB_SERVER:-localhost}
DBNAME=${ZQ_DB_NAME:-$list}
INI
[ -n "${ZQ_DB_USER:-}" ] && echo "UID=$ZQ_DB_USER"
[ -n "${ZQ_DB_PASSWORD:-}" ] && echo "PWD=$ZQ_DB_PASSWORD"
echo "POOL=$workers"
if [ "${ZQ_CLUSTER:-0}" = 1 ]; then
    printf '\n[SERVER]\nCLUSTER=1\n'
fi
cat <<INI

; Mail is off until the company database's system preference SMTP.Server names an SMTP server
; (and POP3.Server a mailbox): the mailer then sends the queued mail and reads the mailbox.

[FOLDERS]
FILETEMPLATES=$root/templates
HTML=$root/html
INI
