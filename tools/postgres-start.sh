# Starting a PostgreSQL cluster of our own on loopback, for the test script and the run script
# (sourced by both). Set pgbin (the folder of pg_ctl) and pgrun (the command prefix that runs a
# program as the cluster's owner, empty when that is us) first.

# A port that no program listens on. It is taken below the kernel's range for outgoing
# connections and for servers that ask the kernel for a port (32768 and up here), so a test
# server started later never gets it; between two runs on one machine the start itself tells
# (see postgres_start).
postgres_free_port() {
    local low=20000 high=32767 port range
    range=$(cat /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo "32768 60999")
    range=${range%%[[:space:]]*}
    ((range > low + 1000)) && high=$((range - 1))
    for port in $(shuf -i "$low-$high" -n 50); do
        (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return 0; }
    done
    echo "no free port for PostgreSQL between $low and $high" >&2
    return 1
}

# Starts the cluster of the data folder on 127.0.0.1:port with its socket in the socket folder,
# its log in the log file; more server options may follow. Waits for the start (at most 60 s).
# Returns 0 when it runs, 3 when the port is taken by another program, 1 for any other failure;
# on failure it prints why, with the end of PostgreSQL's own log.
postgres_start() {
    local data=$1 port=$2 sockets=$3 log=$4 seen
    shift 4
    # Only what this start adds to the log tells why it failed.
    seen=$( (wc -l <"$log") 2>/dev/null || echo 0)
    local said
    if said=$("${pgrun[@]}" "$pgbin/pg_ctl" -D "$data" -l "$log" -w -t 60 \
        -o "-p $port -k $sockets -c listen_addresses=127.0.0.1 $*" start 2>&1); then
        return 0
    fi
    # A start that ran past the wait may still be going on.
    "${pgrun[@]}" "$pgbin/pg_ctl" -D "$data" -m immediate stop >/dev/null 2>&1 || true
    local added
    added=$(tail -n "+$((seen + 1))" "$log" 2>/dev/null || true)
    if grep -q 'could not bind\|Address already in use' <<<"$added"; then
        echo "PostgreSQL could not listen on 127.0.0.1:$port: the port is taken by another program." >&2
        tail -n 5 <<<"$added" | sed 's/^/  postgresql: /' >&2
        return 3
    fi
    echo "PostgreSQL did not start on 127.0.0.1:$port; what pg_ctl said and the end of its log ($log):" >&2
    grep -v '^waiting for server\|^ *\.*$' <<<"$said" | sed 's/^/  pg_ctl: /' >&2 || true
    tail -n 20 <<<"$added" | sed 's/^/  postgresql: /' >&2
    return 1
}
