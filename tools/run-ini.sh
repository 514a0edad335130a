#!/usr/bin/env bash
# Writes the ini file of the server that run.sh runs to standard output.
#   tools/run-ini.sh <port> <company list database> <source folder>
#   ZQ_ADDRESS  the address to listen on (default 127.0.0.1, loopback only; empty: every
#               interface)
set -euo pipefail
port=$1
list=$2
root=$3
# Only this machine reaches the server unless another address is asked for; an empty
# ZQ_ADDRESS is kept as it is and means every interface.
address=${ZQ_ADDRESS-127.0.0.1}

cat <<INI
[SERVICE]
NAME=Orvane$port

[RECEPTION]
PORT=$port
IPADDR=$address
ALLOWHTTPCONNECT=1

[DATABASE]
DRIVER=SQLite3
SERVER=localhost
DBNAME=$list

[FOLDERS]
FILETEMPLATES=$root/templates
HTML=$root/html
INI
