#!/usr/bin/env bash
# Installs what the server needs, builds it, prepares its databases and ini file, and runs it
# in the foreground (Ctrl-C or SIGTERM stops it).
#   ZQ_PORT     the port to listen on (default 8080)
#   ZQ_ADDRESS  the address to listen on (default 127.0.0.1, loopback only; empty: every
#               interface)
#   ZQ_HOME     the folder of the program copy, its ini file, log and databases (default ./run)
# The program reads zqserver.ini from its own folder and writes its log there, so a copy of
# the built program is placed in ZQ_HOME (a copy, not a symbolic link: the program finds its
# folder through the resolved executable path). Another ZQ_HOME and ZQ_PORT run a second
# server beside the first.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
port=${ZQ_PORT:-8080}
home=${ZQ_HOME:-$root/run}
mkdir -p "$home"
home=$(cd "$home" && pwd)

packages=(cmake ninja-build g++ ccache libmd-dev libsodium-dev libsodium23 python3 sqlite3 unixodbc libsqliteodbc)
tools/install-packages.sh "${packages[@]}"

export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zq-ccache}"
export CCACHE_NOHASHDIR=1
echo "== build"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DZQ_BENCH=OFF >/dev/null
cmake --build build-release -j "$(nproc)" --target zqserver
install -m 755 build-release/src/zqserver/zqserver "$home/zqserver"

# The company list and the company database, made once from the generated schema, views and
# initial rows.
scripts=build-release/src/catalogue/sqlite
list=$home/list.db
company=$home/company.db
if [ ! -e "$company" ]; then
    cat "$scripts/CreateTables.sql" "$scripts/CreateViews.sql" "$scripts/InitialRows.sql" |
        sqlite3 "$company.new"
    mv "$company.new" "$company"
fi
if [ ! -e "$list" ]; then
    sqlite3 "$list.new" <"$scripts/CreateListTables.sql"
    # The company that a browser on this machine reaches by host name or loopback address.
    for key in localhost 127.0.0.1; do
        sqlite3 "$list.new" "INSERT INTO Company (CompanyKey, Driver, ConnectionString, Disabled)
            VALUES ('$key', 'SQLite3', 'DRIVER=SQLite3;Database=${company//\'/\'\'}', 0);"
    done
    mv "$list.new" "$list"
fi

tools/run-ini.sh "$port" "$list" "$root" >"$home/zqserver.ini"
service=Orvane$port
address=$(sed -n 's/^IPADDR=//p' "$home/zqserver.ini")
echo "== $service on http://${address:-localhost}:$port/ (log: $home/zqserver.log)"
cd "$home"
exec "$home/zqserver"
