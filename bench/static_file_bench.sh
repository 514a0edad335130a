#!/usr/bin/env bash
# Static file throughput of zqserver against nginx: both serve the same 4 KiB file on loopback
# with the same number of workers, and wrk measures each over keep-alive connections, the two
# taking turns over several rounds. One run measures every worker count of BENCH_WORKERS in
# turn and prints, per count, requests/s of each, the ratio zqserver/nginx, and each server's
# processor time and context switches per request (read from /proc: the figures that stay
# meaningful on a loaded machine).
# Run by hand as root on Debian 12 (it installs nginx, wrk and the build packages it misses):
#   bench/static_file_bench.sh
# Settings, by environment variable:
#   BENCH_WORKERS      zqserver request threads = nginx worker processes, a list measured one
#                      after the other (default "2 4 8")
#   BENCH_THREADS      wrk threads (default 2)
#   BENCH_CONNECTIONS  wrk keep-alive connections (default 32)
#   BENCH_MANY         keep-alive connections of a further zqserver run with the first worker
#                      count, many clients at once (default 1000; 0 leaves it out): it must see
#                      no busy page and no connection closed by the server, and reach at least
#                      BENCH_MANY_GOAL times the requests/s of BENCH_CONNECTIONS connections;
#                      measured in rounds too, each a run with many connections and one with
#                      BENCH_CONNECTIONS taking turns, the ratio the median of the rounds'
#   BENCH_MANY_GOAL    (default 0.8)
#   BENCH_ROUNDS       rounds per worker count (default 5): in each, wrk measures both servers
#                      one after the other, the first one taking turns; the ratio of a count is
#                      the median of its rounds' ratios. On a shared machine the rate of either
#                      server drifts by a tenth or more within a minute, and a round's two runs
#                      are close enough in time to share the drift.
#   BENCH_DURATION     wrk run time per server and round, in seconds (default 4); also the
#                      time of the many-clients run
#   BENCH_GOAL         the lowest acceptable ratio zqserver/nginx, for every count (default 0.9)
#   BENCH_PIN          1 (default) pins each server to as many CPUs as it has workers and wrk to
#                      others, when the machine has enough of them; 0 leaves scheduling to the
#                      kernel
#   BENCH_JOBS         build jobs (default: the number of CPUs)
#   BENCH_KEEP         1 keeps the temporary folder (logs, configuration) for a look afterwards
# zqserver runs with its default queue: connections that wait between their requests hold no
# place in it.
# Exit status: 0 when the body checks passed and the goals were met, 1 when one failed (the
# numbers are printed all the same), 2 when the run itself could not be made.
#
# Matching the workers. zqserver serves requests on WORKERS request threads: an idle one waits
# for any waiting connection to send its next request, answers it and leaves the connection to
# wait again; its reception thread accepts new connections. nginx serves on worker_processes
# single-threaded event loops, each answering requests of many connections one at a time; its
# thread pools only take blocking disk reads off the loop (aio threads), which a 4 KiB file in
# the page cache never needs, so they stay off. N request threads against N worker processes
# therefore lets each server answer at most N requests at the same moment, with the same number
# of CPUs doing request work. To keep it that way on a larger machine, each server is pinned to
# the same N CPUs (its other threads, mostly idle, share them) and wrk to CPUs of its own, so
# that neither server borrows cores the other does not get and the load generator does not
# steal from either.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

worker_counts=${BENCH_WORKERS:-2 4 8}
threads=${BENCH_THREADS:-2}
connections=${BENCH_CONNECTIONS:-32}
rounds=${BENCH_ROUNDS:-5}
duration=${BENCH_DURATION:-4}
goal=${BENCH_GOAL:-0.9}
jobs=${BENCH_JOBS:-$(nproc)}
pin=${BENCH_PIN:-1}
keep=${BENCH_KEEP:-0}
many=${BENCH_MANY:-1000}
many_goal=${BENCH_MANY_GOAL:-0.8}

fail() {
    echo "static_file_bench: $*" >&2
    exit 2
}
read -r -a counts <<<"$worker_counts"
((${#counts[@]} > 0)) || fail "BENCH_WORKERS names no worker count"
for workers in "${counts[@]}"; do
    [[ $workers =~ ^[1-9][0-9]*$ ]] || fail "BENCH_WORKERS must list positive whole numbers"
    ((workers <= 64)) || fail "BENCH_WORKERS are at most 64 (the server's own limit)"
done
for pair in "BENCH_THREADS=$threads" "BENCH_CONNECTIONS=$connections" \
    "BENCH_DURATION=$duration" "BENCH_ROUNDS=$rounds" "BENCH_JOBS=$jobs"; do
    [[ ${pair#*=} =~ ^[1-9][0-9]*$ ]] || fail "${pair%%=*} must be a positive whole number"
done
((connections >= threads)) || fail "BENCH_CONNECTIONS must be at least BENCH_THREADS"
((duration <= 300)) || fail "BENCH_DURATION is at most 300 seconds"
((rounds <= 50)) || fail "BENCH_ROUNDS is at most 50"
[[ $goal =~ ^[0-9]+(\.[0-9]+)?$ ]] || fail "BENCH_GOAL must be a number"
[[ $many =~ ^[0-9]+$ ]] || fail "BENCH_MANY must be a whole number"
[[ $many_goal =~ ^[0-9]+(\.[0-9]+)?$ ]] || fail "BENCH_MANY_GOAL must be a number"
# wrk holds a descriptor per connection.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

# ---------------------------------------------------------------------------------------------
# Packages: the server's build and run needs (as run.sh), plus the other server and the client.
packages=(cmake ninja-build g++ ccache libmd-dev python3 sqlite3 unixodbc libsqliteodbc
    nginx wrk curl)
tools/install-packages.sh "${packages[@]}"
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || fail "nginx is not installed"

# ---------------------------------------------------------------------------------------------
# A Release build of the server in a folder of its own, so the developer build is left alone.
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zq-ccache}"
export CCACHE_NOHASHDIR=1
echo "== build (Release, build-bench)"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DZQ_BENCH=OFF >/dev/null
cmake --build build-bench -j "$jobs" --target zqserver >/dev/null
scripts=build-bench/src/catalogue/sqlite

# ---------------------------------------------------------------------------------------------
# The temporary folder: the server's copy with its ini file, databases and log; the shared html
# folder; nginx's configuration, pid file, logs and temporary folders.
work=$(mktemp -d /tmp/zq-static-bench.XXXXXX)
zq_pid=
nginx_pid=

stop() { # pid name: SIGTERM, then SIGKILL if it has not gone within 15 seconds
    local pid=$1 name=$2 i
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 150; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "== $name did not stop on SIGTERM within 15 s; killing it" >&2
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}
cleanup() {
    [ -n "$zq_pid" ] && stop "$zq_pid" zqserver
    [ -n "$nginx_pid" ] && stop "$nginx_pid" nginx
    if [ "$keep" = 1 ]; then
        echo "== kept: $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# nginx's workers drop to an unprivileged user when started as root: they must reach the file.
chmod 755 "$work"
mkdir -p "$work/html" "$work/zq/templates" "$work/nginx/logs" "$work/nginx/tmp"

file=static4k.txt
path=/html/$file
head -c 3072 /dev/urandom | base64 -w 76 | head -c 4096 >"$work/html/$file"
chmod 644 "$work/html/$file"
[ "$(stat -c %s "$work/html/$file")" = 4096 ] || fail "could not write the 4 KiB file"

free_port() {
    python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

# zqserver: its company list and company database made from the generated schema, as run.sh
# does, with the company registered under the host name the clients use (127.0.0.1), so that a
# request finds its database in the server's cache rather than asking the list each time.
zq=$work/zq
install -m 755 build-bench/src/zqserver/zqserver "$zq/zqserver"
sqlite3 "$zq/company.db" <"$scripts/CreateTables.sql"
sqlite3 "$zq/list.db" <"$scripts/CreateListTables.sql"
for key in 127.0.0.1 localhost; do
    sqlite3 "$zq/list.db" "INSERT INTO Company (CompanyKey, Driver, ConnectionString, Disabled)
        VALUES ('$key', 'SQLite3', 'DRIVER=SQLite3;Database=${zq//\'/\'\'}/company.db', 0);"
done
ngx=$work/nginx

write_configurations() { # workers: the ini file of zqserver and nginx's configuration
    local workers=$1
    cat >"$zq/zqserver.ini" <<INI
[SERVICE]
NAME=OrvaneBench$zq_port

[RECEPTION]
PORT=$zq_port
IPADDR=127.0.0.1
ALLOWHTTPCONNECT=1
WORKERS=$workers

[DATABASE]
DRIVER=SQLite3
SERVER=localhost
DBNAME=$zq/list.db

[FOLDERS]
FILETEMPLATES=$zq/templates
HTML=$work/html
INI

    # nginx: a private instance in the foreground (daemon off), its own prefix, pid file, error
    # log and temporary folders, no access log. The file is served from the page cache with
    # sendfile; open_file_cache keeps its descriptor as zqserver keeps its cacheable files in
    # memory. keepalive_requests is raised so that nginx, like zqserver, never closes a busy
    # keep-alive connection during the run.
    cat >"$ngx/nginx.conf" <<CONF
worker_processes $workers;
daemon off;
pid $ngx/nginx.pid;
error_log $ngx/logs/error.log warn;

events {
    worker_connections 1024;
}

http {
    access_log off;
    client_body_temp_path $ngx/tmp/client_body;
    proxy_temp_path $ngx/tmp/proxy;
    fastcgi_temp_path $ngx/tmp/fastcgi;
    uwsgi_temp_path $ngx/tmp/uwsgi;
    scgi_temp_path $ngx/tmp/scgi;

    types {
        text/plain txt;
    }
    default_type application/octet-stream;
    sendfile on;
    tcp_nopush on;
    keepalive_timeout 65;
    keepalive_requests 100000000;
    open_file_cache max=64 inactive=60s;
    server_tokens off;

    server {
        listen 127.0.0.1:$nginx_port;
        location /html/ {
            root $work;
        }
        location / {
            return 404;
        }
    }
}
CONF
}

wait_ready() { # name pid port log
    local name=$1 pid=$2 port=$3 log=$4 i
    for ((i = 0; i < 300; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "== $name ended before it answered; its output:" >&2
            tail -n 20 "$log" >&2 || true
            exit 2
        fi
        curl -s -o /dev/null --max-time 1 "http://127.0.0.1:$port$path" && return 0
        sleep 0.1
    done
    echo "== $name did not answer on port $port within 30 s; its output:" >&2
    tail -n 20 "$log" >&2 || true
    exit 2
}

# The body check: one request to each, the answer compared byte for byte with the file.
body_ok=1
check_body() { # name port
    local name=$1 port=$2 out=$work/$1.body status
    status=$(curl -s --max-time 5 -o "$out" -w '%{http_code} %{content_type}' \
        "http://127.0.0.1:$port$path") || status="no answer"
    if cmp -s "$out" "$work/html/$file"; then
        echo "   $name: body check passed (HTTP $status, 4096 bytes identical to the file)"
        return 0
    fi
    body_ok=0
    echo "   $name: BODY CHECK FAILED: GET $path answered HTTP $status with" \
        "$(stat -c %s "$out" 2>/dev/null || echo 0) bytes that are not the 4096-byte file;" \
        "the numbers below measure that answer instead"
    echo "   first bytes: $(head -c 120 "$out" | tr -c '[:print:]' ' ')"
}
# Whether a second request on the same connection reuses it: wrk's numbers mean keep-alive
# only if it does.
check_keepalive() { # name port
    local connects
    connects=$(curl -s --max-time 5 -H "Connection: keep-alive" -o /dev/null -o /dev/null -w '%{num_connects} ' \
        "http://127.0.0.1:$2$path" "http://127.0.0.1:$2$path") || true
    set -- "$1" $connects
    if [ "${3:-}" = 0 ]; then
        echo "   $1: keep-alive: the second request reused the connection"
    else
        echo "   $1: keep-alive: NOT REUSED (new connections: ${2:-?} ${3:-?})"
    fi
}

# wrk's run is bounded by -d; timeout guards against a client that hangs past it.
run_wrk() { # port seconds output [connections]
    timeout --signal=INT --kill-after=10 $(($2 + 30)) "${wrk_pin[@]}" wrk -t"$threads" \
        -c"${4:-$connections}" -d"$2s" --timeout 5s --latency -H "Connection: keep-alive" \
        ${cookie:+-H "Cookie: $cookie"} \
        "http://127.0.0.1:$1$path" >"$3" 2>&1 ||
        echo "(wrk ended with status $?)" >>"$3"
}
rate_of() { # wrk output -> requests/s, 0 when there is none
    awk '/^Requests\/sec:/ { print $2; found = 1 } END { if (!found) print 0 }' "$1"
}
requests_of() { # wrk output -> requests answered, 0 when there is none
    awk '/ requests in / { print $1; found = 1 } END { if (!found) print 0 }' "$1"
}
# A server's processes: the one started and its children (nginx's worker processes).
server_pids() { # pid
    echo "$1"
    pgrep -P "$1" 2>/dev/null || true
}
# Processor time (clock ticks, user and system, every thread) and context switches (voluntary
# and not, summed over every thread) of a server's processes so far: "ticks switches".
usage_of() { # pid
    local pid ticks=0 switches=0 t s
    for pid in $(server_pids "$1"); do
        t=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat" 2>/dev/null) || t=0
        s=$(cat /proc/"$pid"/task/*/status 2>/dev/null |
            awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }')
        ticks=$((ticks + ${t:-0}))
        switches=$((switches + ${s:-0}))
    done
    echo "$ticks $switches"
}
hz=$(getconf CLK_TCK)
# Per request from two usage readings and the requests between them: "us-of-CPU switches".
per_request() { # before after requests
    awk -v b="$1" -v a="$2" -v r="$3" -v hz="$hz" 'BEGIN {
        split(b, x, " "); split(a, y, " ")
        if (r <= 0) { print "- -"; exit }
        printf "%.1f %.3f\n", (y[1] - x[1]) * 1e6 / hz / r, (y[2] - x[2]) / r
    }'
}

# A running total of usage ("ticks switches") with a run's (after - before) added.
add_usage() { # total before after
    awk -v t="$1" -v b="$2" -v a="$3" 'BEGIN {
        split(t, s, " "); split(b, x, " "); split(a, y, " ")
        printf "%d %d\n", s[1] + y[1] - x[1], s[2] + y[2] - x[2]
    }'
}
mean_of() { # numbers -> their mean
    printf '%s\n' "$@" | awk '{ s += $1; n++ } END { printf "%.0f\n", n ? s / n : 0 }'
}
ratio_of() { # a b -> a / b, 0 when b is none
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f\n", a / b; else print 0 }'
}
verdict_of() { # ratio goal -> met or missed
    awk -v r="$1" -v g="$2" 'BEGIN { print (r > 0 && r >= g ? "met" : "missed") }'
}
median_of() { # numbers -> their median
    printf '%s\n' "$@" | sort -g | awk '{ v[n++] = $1 } END {
        if (!n) { print 0; exit }
        printf "%.3f\n", n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2
    }'
}

status=0
many_status=0
summary=()
first=1
for workers in "${counts[@]}"; do
    zq_port=$(free_port)
    nginx_port=$(free_port)
    while [ "$nginx_port" = "$zq_port" ]; do nginx_port=$(free_port); done

    # CPUs: the servers share the first $workers (one runs at a time under load), wrk gets the
    # next BENCH_THREADS.
    cpus=$(nproc)
    server_pin=()
    wrk_pin=()
    echo
    echo "======== $workers workers"
    if [ "$pin" = 1 ] && ((cpus >= workers + threads)); then
        server_pin=(taskset -c "0-$((workers - 1))")
        wrk_pin=(taskset -c "$workers-$((workers + threads - 1))")
        echo "== CPUs: servers on 0-$((workers - 1)), wrk on $workers-$((workers + threads - 1))"
    else
        echo "== CPUs: not pinned ($cpus CPUs, BENCH_PIN=$pin)"
    fi
    write_configurations "$workers"
    rm -f "$zq/log/zqserver.log"

    echo "== starting zqserver on 127.0.0.1:$zq_port ($workers request threads, default queue)"
    (cd "$zq" && TMPDIR="$work" exec "${server_pin[@]}" "$zq/zqserver" >"$zq/console.log" 2>&1) &
    zq_pid=$!
    echo "== starting nginx on 127.0.0.1:$nginx_port ($workers worker processes)"
    "${server_pin[@]}" "$nginx" -p "$ngx/" -e "$ngx/logs/error.log" -c "$ngx/nginx.conf" \
        >"$ngx/logs/console.log" 2>&1 &
    nginx_pid=$!
    wait_ready zqserver "$zq_pid" "$zq_port" "$zq/console.log"
    wait_ready nginx "$nginx_pid" "$nginx_port" "$ngx/logs/error.log"

    echo "== checks"
    check_body zqserver "$zq_port"
    check_body nginx "$nginx_port"
    check_keepalive zqserver "$zq_port"
    check_keepalive nginx "$nginx_port"

    # Clients ask for keep-alive with "Connection: keep-alive", as browsers do: the server
    # keeps a connection open only when it is asked to.
    # A browser sends its session cookie with every request, static files included, so the
    # clients do too: one page request opens a session and its cookie goes into every request
    # (nginx gets the same header and ignores it). Without it, each request of a client that
    # keeps no cookies would open a session of its own.
    cookie=$(curl -s --max-time 5 -D - -o /dev/null "http://127.0.0.1:$zq_port/zq.exe" |
        sed -n 's/^Set-Cookie: \([^;]*0A=[^;]*\).*$/\1/p' | tr -d '\r' | head -1)
    if [ -n "$cookie" ]; then
        echo "   session cookie for the clients: $cookie"
    else
        echo "   no session cookie from the page request: every request opens a session"
    fi

    # The measurements: a short warm-up of each, then the rounds, with each server's processor
    # time and context switches read around each of its runs and summed.
    echo "== warm-up (1 s each)"
    run_wrk "$zq_port" 1 "$work/zq-warm.txt"
    run_wrk "$nginx_port" 1 "$work/nginx-warm.txt"

    echo "== $rounds rounds of wrk -t$threads -c$connections -d${duration}s" \
        "http://127.0.0.1:<port>$path (load average before: $(cut -d' ' -f1-3 /proc/loadavg))"
    zq_usage="0 0" nginx_usage="0 0" zq_requests=0 nginx_requests=0
    zq_rates=() nginx_rates=() ratios=()
    for ((round = 1; round <= rounds; round++)); do
        order=(zq nginx)
        ((round % 2)) || order=(nginx zq)
        for side in "${order[@]}"; do
            pid=$zq_pid port=$zq_port
            [ "$side" = nginx ] && pid=$nginx_pid port=$nginx_port
            out=$work/$side-wrk-$workers-$round.txt
            before=$(usage_of "$pid")
            run_wrk "$port" "$duration" "$out"
            after=$(usage_of "$pid")
            requests=$(requests_of "$out")
            read -r cpu _ <<<"$(per_request "$before" "$after" "$requests")"
            if [ "$side" = zq ]; then
                zq_round_cpu=$cpu
                zq_usage=$(add_usage "$zq_usage" "$before" "$after")
                zq_requests=$((zq_requests + requests))
                zq_rates+=("$(rate_of "$out")")
            else
                nginx_round_cpu=$cpu
                nginx_usage=$(add_usage "$nginx_usage" "$before" "$after")
                nginx_requests=$((nginx_requests + requests))
                nginx_rates+=("$(rate_of "$out")")
            fi
        done
        ratios+=("$(ratio_of "${zq_rates[-1]}" "${nginx_rates[-1]}")")
        printf '   round %d (%s first): zqserver %9.0f/s  nginx %9.0f/s  ratio %s  CPU us/request %s vs %s\n' \
            "$round" "${order[0]/zq/zqserver}" "${zq_rates[-1]}" "${nginx_rates[-1]}" \
            "${ratios[-1]}" "$zq_round_cpu" "$nginx_round_cpu"
    done
    load=$(cut -d' ' -f1 /proc/loadavg)
    echo "-- the last round's wrk output, zqserver then nginx"
    sed 's/^/   /' "$work/zq-wrk-$workers-$rounds.txt"
    sed 's/^/   /' "$work/nginx-wrk-$workers-$rounds.txt"

    # The server's own view of the run: anything it logged as wrong.
    if [ -s "$zq/log/zqserver.log" ] && grep -q -i -E 'queue full|exception' "$zq/log/zqserver.log"; then
        echo "== zqserver.log mentions: $(grep -c -i -E 'queue full|exception' "$zq/log/zqserver.log")" \
            "lines with 'queue full' or 'exception'"
    fi

    zq_rate=$(mean_of "${zq_rates[@]}")
    nginx_rate=$(mean_of "${nginx_rates[@]}")
    read -r zq_cpu zq_cs <<<"$(per_request "0 0" "$zq_usage" "$zq_requests")"
    read -r nginx_cpu nginx_cs <<<"$(per_request "0 0" "$nginx_usage" "$nginx_requests")"

    # Many clients at once: the same file over BENCH_MANY keep-alive connections, with the
    # first worker count.
    if ((many > 0 && first)); then
        echo "== $rounds rounds of wrk -t$threads -c$many -d${duration}s against zqserver" \
            "(many clients), each beside a run with $connections connections"
        zq_lines_before=$(wc -l <"$zq/log/zqserver.log" 2>/dev/null || echo 0)
        many_rates=() many_ratios=() non2xx=0 socket_errors=
        for ((round = 1; round <= rounds; round++)); do
            order=(many few)
            ((round % 2)) || order=(few many)
            for side in "${order[@]}"; do
                if [ "$side" = many ]; then
                    out=$work/zq-many-$round.txt
                    run_wrk "$zq_port" "$duration" "$out" "$many"
                    many_rates+=("$(rate_of "$out")")
                    # wrk counts answers other than 2xx/3xx (the busy page is a 503) and
                    # failed sockets.
                    non2xx=$((non2xx + $(awk '/Non-2xx or 3xx responses:/ { n = $5 }
                        END { print n + 0 }' "$out")))
                    errors=$(sed -n 's/^ *Socket errors: //p' "$out")
                    [ -n "$errors" ] && socket_errors+="${socket_errors:+; }round $round: $errors"
                else
                    run_wrk "$zq_port" "$duration" "$work/zq-few-$round.txt"
                    few_rate=$(rate_of "$work/zq-few-$round.txt")
                fi
            done
            many_ratios+=("$(ratio_of "${many_rates[-1]}" "$few_rate")")
            printf '   round %d: %d connections %9.0f/s, %d connections %9.0f/s, ratio %s\n' \
                "$round" "$many" "${many_rates[-1]}" "$connections" "$few_rate" \
                "${many_ratios[-1]}"
        done
        echo "-- the last round's wrk output with $many connections"
        sed 's/^/   /' "$work/zq-many-$rounds.txt"
        many_rate=$(mean_of "${many_rates[@]}")
        busy_lines=$(tail -n +"$((zq_lines_before + 1))" "$zq/log/zqserver.log" 2>/dev/null |
            grep -c 'queue full' || true)
        many_ratio=$(median_of "${many_ratios[@]}")
        many_met=$(verdict_of "$many_ratio" "$many_goal")
        printf '   zqserver with %d connections: %.0f requests/s\n' "$many" "$many_rate"
        echo "   answers other than 2xx/3xx: $non2xx; socket errors: ${socket_errors:-none};" \
            "queue-full lines: $busy_lines"
        echo "   ratio to $connections connections: $many_ratio (median of the rounds" \
            "${many_ratios[*]}; goal: at least $many_goal, $many_met)"
        [ "$many_met" = met ] || many_status=1
        [ "$non2xx" = 0 ] && [ -z "$socket_errors" ] || many_status=1
    fi
    first=0

    stop "$zq_pid" zqserver
    zq_pid=
    stop "$nginx_pid" nginx
    nginx_pid=

    ratio=$(median_of "${ratios[@]}")
    met=$(verdict_of "$ratio" "$goal")
    [ "$met" = met ] || status=1
    summary+=("$(printf '%3d workers: zqserver %9.0f/s  nginx %9.0f/s  ratio %s (%s; rounds %s)  CPU us/request %s vs %s  switches/request %s vs %s  load %s' \
        "$workers" "$zq_rate" "$nginx_rate" "$ratio" "$met" "${ratios[*]}" "$zq_cpu" \
        "$nginx_cpu" "$zq_cs" "$nginx_cs" "$load")")
done

echo
echo "== results ($rounds rounds of wrk -t$threads -c$connections -d${duration}s each, keep-alive;" \
    "requests/s: mean of the rounds; ratio: median of the rounds', goal at least $goal;" \
    "CPU and switches: zqserver vs nginx)"
for line in "${summary[@]}"; do
    echo "   $line"
done
if [ "$body_ok" = 1 ]; then
    echo "   body check: passed"
else
    echo "   body check: FAILED (the numbers are not those of the static file)"
    status=1
fi
[ "$many_status" = 0 ] || status=1
exit "$status"
