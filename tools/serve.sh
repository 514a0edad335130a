#!/usr/bin/env bash
# Prepares the databases and ini file of a built server program under ZQ_HOME and runs it in the
# foreground (Ctrl-C or SIGTERM stops it); with ZQ_CLUSTER=1 two clustered servers on one
# PostgreSQL company database behind nginx. run.sh calls it after the build.
#   ZQ_PROGRAM  the built server program (required)
#   ZQ_SCRIPTS  the folder of the generated database scripts (default
#               build-release/src/catalogue), with sqlite/ and postgresql/ in it
#   ZQ_PORT, ZQ_ADDRESS, ZQ_HOME  as for run.sh
#   ZQ_DB       sqlite (default) or postgresql
#   ZQ_PG       with postgresql: an existing server, as "host=H port=P dbname=D user=U
#               password=W"; the schema is created when the database has no tables. Without it
#               a PostgreSQL cluster of the script's own runs under ZQ_HOME/postgresql.
#   ZQ_SAMPLE   1: a company database made now gets the sample company through ZQ_SETUP, the
#               installer actions' host zqsetup-run
#   ZQ_SAMPLE_PASSWORD  the sample people's password (default demo)
#   ZQ_CLUSTER  1: two servers in cluster mode (on PostgreSQL) on ports ZQ_PORT+1 and ZQ_PORT+2,
#               each in a folder of its own under ZQ_HOME, behind nginx on ZQ_PORT; a server
#               that dies is started again, the other serving its browsers meanwhile
# The database password stays in the ini files (mode 0600): never on a command line or in a log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${ZQ_PROGRAM:?ZQ_PROGRAM names the built server program}
scripts=${ZQ_SCRIPTS:-$root/build-release/src/catalogue}
port=${ZQ_PORT:-8080}
home=${ZQ_HOME:-$root/run}
db=${ZQ_DB:-sqlite}
cluster=${ZQ_CLUSTER:-0}
mkdir -p "$home"
home=$(cd "$home" && pwd)
[ "$cluster" = 1 ] && db=postgresql
case "$db" in sqlite | postgresql) ;; *) echo "ZQ_DB is sqlite or postgresql" >&2; exit 2 ;; esac

# The company databases and their journals, the logs, the ini and key files hold the company's
# data and secrets: whatever the script makes from here on is its owner's alone (files 0600,
# folders 0700), and the servers' own files take the same modes. The home folder itself was
# made above as the caller's umask allows: the PostgreSQL cluster's owner and nginx's workers
# pass through it.
umask 077

# Narrows what an earlier start, or one under a wider umask, left readable by others in a
# server's folder ($1): the company database and the list with their journals, the ini and key
# files, the log folder and its logs.
keep_private() {
    local folder=$1 file
    for file in "$folder"/{company,list}.db{,-wal,-shm,-journal} "$folder"/zqserver.{ini,key}; do
        if [ -f "$file" ] && [ ! -L "$file" ]; then chmod go= "$file"; fi
    done
    if [ -d "$folder/log" ] && [ ! -L "$folder/log" ]; then
        chmod go= "$folder/log"
        find "$folder/log" -maxdepth 1 -type f -exec chmod go= {} +
    fi
}
keep_private "$home"

# With ZQ_SAMPLE=1, loads the sample company into a company database just made: the arguments
# are the host's variables naming it; the password, when one is needed, comes on standard input.
load_sample() {
    [ "${ZQ_SAMPLE:-0}" = 1 ] || return 0
    local sample=${ZQ_SAMPLE_PASSWORD:-demo}
    echo "== loading the sample company (sign in as dana, sam, priya or lee; password: ZQ_SAMPLE_PASSWORD, by default demo)"
    local status=0
    "${ZQ_SETUP:?ZQ_SETUP names zqsetup-run}" PopulateDB "SAMPLEPASSWORD=$sample" "$@" >/dev/null ||
        status=$?
    # The host exits with the action's answer: 1 is success.
    if [ "$status" != 1 ]; then
        echo "the sample company could not be loaded" >&2
        return 1
    fi
}

# The SQLite company list and company database, made once.
prepare_sqlite() {
    local list=$home/list.db company=$home/company.db key
    if [ ! -e "$company" ]; then
        cat "$scripts/sqlite/CreateTables.sql" "$scripts/sqlite/CreateViews.sql" \
            "$scripts/sqlite/InitialRows.sql" | sqlite3 "$company.new"
        load_sample DBTYPE=SQLITE "DLL_DBNAME=$company.new" </dev/null
        mv "$company.new" "$company"
    fi
    if [ ! -e "$list" ]; then
        sqlite3 "$list.new" <"$scripts/sqlite/CreateListTables.sql"
        # The company that a browser on this machine reaches by host name or loopback address.
        for key in localhost 127.0.0.1; do
            sqlite3 "$list.new" "INSERT INTO Company (CompanyKey, Driver, ConnectionString, Disabled)
                VALUES ('$key', 'SQLite3', 'DRIVER=SQLite3;Database=${company//\'/\'\'}', 0);"
        done
        mv "$list.new" "$list"
    fi
    database=(SQLite3 localhost "$list" "" "")
}

pg_host='' pg_port='' pg_name='' pg_user='' pg_password='' pg_socket=''
pgbin='' pgrun=()
source "$root/tools/postgres-start.sh"
[ "$(id -u)" = 0 ] && pgrun=(runuser -u postgres --)

# A PostgreSQL cluster of the script's own under ZQ_HOME/postgresql, made once and started when
# it is not running; it listens on loopback only and asks for the password over TCP. The server's
# role gets a new random password when no ini holds one yet. The server itself connects through
# the cluster's socket in that folder, as the script's own statements below do: only the folder's
# owner reaches it (mode 0700), and a round trip costs both sides less there than over TCP.
own_postgres() {
    local pgroot=$home/postgresql made=0 status
    pgbin=$(dirname "$(command -v initdb 2>/dev/null || ls /usr/lib/postgresql/*/bin/initdb | tail -1)")
    if [ ! -e "$pgroot/data/PG_VERSION" ]; then
        rm -rf "$pgroot"
        mkdir -p "$pgroot"
        chmod 700 "$pgroot"
        ((${#pgrun[@]})) && chown postgres: "$pgroot"
        "${pgrun[@]}" "$pgbin/initdb" -D "$pgroot/data" -U postgres -E UTF8 --auth-local=trust \
            --auth-host=scram-sha-256 >"$pgroot/initdb.log" 2>&1 ||
            { echo "initdb failed:" >&2; tail -n 20 "$pgroot/initdb.log" >&2; exit 1; }
        postgres_free_port >"$pgroot/port"
        made=1
    fi
    pg_host=127.0.0.1 pg_port=$(cat "$pgroot/port") pg_name=orvane pg_user=orvane
    # A folder name that would end its field in the connection string keeps the server on TCP.
    case "$pgroot" in *[\;\{\}]*) ;; *) pg_socket=$pgroot ;; esac
    if ! "${pgrun[@]}" "$pgbin/pg_ctl" -D "$pgroot/data" status >/dev/null 2>&1; then
        status=0
        postgres_start "$pgroot/data" "$pg_port" "$pgroot" "$pgroot/server.log" || status=$?
        # A new cluster takes another free port when another program took its port meanwhile;
        # one made before keeps the port it has, and the collision is reported.
        if ((status == 3 && made)); then
            pg_port=$(postgres_free_port)
            echo "$pg_port" >"$pgroot/port"
            status=0
            postgres_start "$pgroot/data" "$pg_port" "$pgroot" "$pgroot/server.log" || status=$?
        fi
        if ((status == 3)); then
            echo "Stop the program on port $pg_port, or write another port into $pgroot/port." >&2
        fi
        ((status == 0)) || exit 1
    fi
    pg_password=$(sed -n 's/^PWD=//p' "$home/zqserver.ini" 2>/dev/null || true)
    [ -n "$pg_password" ] || pg_password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    # Over the socket as the superuser; the statements go through standard input, so the
    # password never appears on a command line, and a failed one is not written to the log.
    local psql=("${pgrun[@]}" psql -h "$pgroot" -p "$pg_port" -U postgres -d postgres -qAt -v ON_ERROR_STOP=1)
    "${psql[@]}" <<SQL
SET log_min_error_statement = 'panic';
SELECT 'CREATE ROLE orvane LOGIN' WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'orvane') \gexec
ALTER ROLE orvane PASSWORD '$pg_password';
SELECT 'CREATE DATABASE orvane OWNER orvane ENCODING ''UTF8''' WHERE NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = 'orvane') \gexec
SQL
}

# The server named by ZQ_PG.
given_postgres() {
    local pair
    for pair in $ZQ_PG; do
        case "${pair%%=*}" in
            host) pg_host=${pair#*=} ;;
            port) pg_port=${pair#*=} ;;
            dbname) pg_name=${pair#*=} ;;
            user) pg_user=${pair#*=} ;;
            password) pg_password=${pair#*=} ;;
            *) echo "ZQ_PG: unknown key ${pair%%=*}" >&2; exit 2 ;;
        esac
    done
    pg_host=${pg_host:-127.0.0.1} pg_port=${pg_port:-5432}
    if [ -z "$pg_name" ] || [ -z "$pg_user" ]; then
        echo "ZQ_PG needs dbname and user" >&2
        exit 2
    fi
    # The values go into an ODBC connection string, where these would end the value.
    case "$pg_host$pg_port$pg_name$pg_user$pg_password" in
        *[\;\{\}]*) echo "ZQ_PG: values may not hold ';', '{' or '}'" >&2; exit 2 ;;
    esac
}

# The company database on PostgreSQL, its schema made when it has no tables yet. The ini names it
# directly (the server's default database): a company list would have to hold the password in a
# table row.
prepare_postgresql() {
    if [ -n "${ZQ_PG:-}" ]; then given_postgres; else own_postgres; fi
    local tables
    tables=$(PGPASSWORD=$pg_password psql -h "$pg_host" -p "$pg_port" -U "$pg_user" -d "$pg_name" \
        -qAt -c "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'public'")
    if [ "$tables" = 0 ]; then
        echo "== creating the company database $pg_name on $pg_host:$pg_port"
        cat "$scripts/postgresql/CreateTables.sql" "$scripts/postgresql/CreateViews.sql" \
            "$scripts/postgresql/InitialRows.sql" |
            PGPASSWORD=$pg_password psql -h "$pg_host" -p "$pg_port" -U "$pg_user" \
                -d "$pg_name" -qAt -v ON_ERROR_STOP=1 --single-transaction >/dev/null
        load_sample SQLTYPE=POSTGRESQL "DLL_SVRNAME=$pg_host:$pg_port" "DLL_DBNAME=$pg_name" \
            "DLL_UID=$pg_user" DLL_PWD=- <<<"$pg_password"
    fi
    database=("{PostgreSQL Unicode}" "${pg_socket:-$pg_host};Port=$pg_port" "$pg_name" "$pg_user"
        "$pg_password")
}

# One server's folder: a copy of the program and its ini file (mode 0600); $1 folder, $2 port,
# $3 1 for cluster mode, $4 the addresses of the proxies in front of it, whose X-Forwarded-For,
# X-Forwarded-Proto and X-Forwarded-Host headers the server believes (RECEPTION/RELAYPEERS).
prepare_server() {
    local folder=$1 serverPort=$2 clustered=$3 proxies=${4:-}
    mkdir -p "$folder"
    keep_private "$folder"
    install -m 755 "$program" "$folder/zqserver"
    ZQ_DB_DRIVER=${database[0]} ZQ_DB_SERVER=${database[1]} ZQ_DB_NAME=${database[2]} \
        ZQ_DB_USER=${database[3]} ZQ_DB_PASSWORD=${database[4]} ZQ_CLUSTER=$clustered \
        ZQ_RELAYPEERS=$proxies \
        "$root/tools/run-ini.sh" "$serverPort" "${database[2]}" "$root" >"$folder/zqserver.ini.new"
    chmod 600 "$folder/zqserver.ini.new"
    mv "$folder/zqserver.ini.new" "$folder/zqserver.ini"
}

if [ "$db" = postgresql ]; then prepare_postgresql; else prepare_sqlite; fi

if [ "$cluster" != 1 ]; then
    prepare_server "$home" "$port" 0
    address=$(sed -n 's/^IPADDR=//p' "$home/zqserver.ini")
    echo "== Orvane$port on http://${address:-localhost}:$port/ (log: $home/log/zqserver.log)"
    cd "$home"
    # The script's own PostgreSQL keeps running after the server stops, for the next start.
    exec "$home/zqserver"
fi

# Cluster mode: two servers and nginx, which keeps a browser on the server that answered it first
# (the servers keep their sessions in memory) and sends it to another while that server is down.
# A server that ends by itself, other than cleanly on a stop signal, is started again after a
# short pause while the others keep running; one that keeps ending soon after its start (a
# refused configuration, say) is given up after a few tries. The script's stop signal stops all.
# The children by pid: "server N", "pause N" (the wait before server N starts again) or "nginx".
declare -A roles=()
declare -A startedAt=() quickEndings=()
# A server that ends this many times in a row within quickEnd seconds of its start is given up.
quickEnd=30
triesLimit=3
stop_children() {
    local pid
    for pid in "${!roles[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${!roles[@]}"; do wait "$pid" 2>/dev/null || true; done
    roles=()
}
start_server() {
    (cd "$home/server$1" && exec ./zqserver) &
    roles[$!]="server $1"
    startedAt[$1]=$SECONDS
}
# The server $1 ended with the status $2: started again after a pause, or given up.
server_ended() {
    local n=$1 status=$2 pause
    if ((status == 0)); then
        echo "== server $n (port $((port + n))) stopped"
        return
    fi
    if ((SECONDS - startedAt[$n] < quickEnd)); then
        quickEndings[$n]=$((${quickEndings[$n]:-0} + 1))
    else
        quickEndings[$n]=0
    fi
    if ((quickEndings[$n] >= triesLimit)); then
        echo "== server $n (port $((port + n))) ended $triesLimit times in a row within $quickEnd s" \
            "of its start (status $status); not started again" \
            "(log: $home/server$n/log/zqserver.log)" >&2
        return
    fi
    pause=$((1 << quickEndings[$n]))
    echo "== server $n (port $((port + n))) ended (status $status); starting it again in $pause s" >&2
    sleep "$pause" &
    roles[$!]="pause $n"
}
# Whether a server runs or waits to start again.
servers_left() {
    local role
    for role in "${roles[@]}"; do [ "$role" = nginx ] || return 0; done
    return 1
}

trap 'stop_children; exit 0' INT TERM
# nginx reaches the servers from loopback: the servers take the client's address and how the
# browser reached nginx from it alone.
proxy=127.0.0.1
for n in 1 2; do
    prepare_server "$home/server$n" $((port + n)) 1 "$proxy"
    start_server "$n"
done
# nginx's workers, which run as another account when the script runs as root, reach their
# temporary folders through this one; what nginx writes into it is its owner's alone.
mkdir -p -m 711 "$home/nginx"
"$root/tools/cluster-nginx.sh" "$port" "$home/nginx" $((port + 1)) $((port + 2)) >"$home/nginx/nginx.conf"
nginx -c "$home/nginx/nginx.conf" -p "$home/nginx" -g 'daemon off;' &
roles[$!]=nginx
echo "== Orvane cluster on http://127.0.0.1:$port/ (servers on ports $((port + 1)) and $((port + 2)), logs under $home/server1/log and $home/server2/log)"
while :; do
    ended='' status=0
    wait -n -p ended "${!roles[@]}" || status=$?
    [ -n "$ended" ] || break
    role=${roles[$ended]}
    unset "roles[$ended]"
    case $role in
        nginx)
            echo "== nginx ended (status $status)" >&2
            break
            ;;
        "pause "*) start_server "${role#pause }" ;;
        "server "*) server_ended "${role#server }" "$status" ;;
    esac
    if ! servers_left; then
        echo "== no server left" >&2
        break
    fi
done
stop_children
exit 1
