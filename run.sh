#!/usr/bin/env bash
# Installs what the server needs, builds it, prepares its databases and ini file, and runs it
# in the foreground (Ctrl-C or SIGTERM stops it).
#   ZQ_PORT     the port to listen on (default 8080)
#   ZQ_ADDRESS  the address to listen on (default 127.0.0.1, loopback only; empty: every
#               interface)
#   ZQ_HOME     the folder of the program copy, its ini file, log and databases (default ./run)
#   ZQ_DB       sqlite (default) or postgresql: a PostgreSQL cluster of its own under ZQ_HOME,
#               or the existing server that ZQ_PG names ("host=H port=P dbname=D user=U
#               password=W")
#   ZQ_CLUSTER  1: two servers in cluster mode on one PostgreSQL company database, behind nginx
#               on ZQ_PORT (a trial on loopback)
#   ZQ_SAMPLE   1: a company database made now gets the sample company (people, projects and
#               a few months of sheets) through the installer actions' host, zqsetup-run
#   ZQ_SAMPLE_PASSWORD  the sample people's password (default demo)
# The program reads zqserver.ini from its own folder and writes its log into log/ there, so a
# copy of the built program is placed in ZQ_HOME (a copy, not a symbolic link: the program
# finds its folder through the resolved executable path). Another ZQ_HOME and ZQ_PORT run a
# second server beside the first. tools/serve.sh does everything after the build.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

packages=(cmake ninja-build g++ ccache libmd-dev libsodium-dev libsodium23 libjemalloc-dev libjemalloc2
          python3 sqlite3 unixodbc libsqliteodbc
          fonts-urw-base35 aglfn)
if [ "${ZQ_DB:-sqlite}" = postgresql ] || [ "${ZQ_CLUSTER:-0}" = 1 ]; then
    packages+=(postgresql odbc-postgresql)
fi
[ "${ZQ_CLUSTER:-0}" = 1 ] && packages+=(nginx)
tools/install-packages.sh "${packages[@]}"

export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zq-ccache}"
export CCACHE_NOHASHDIR=1
echo "== build"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DZQ_BENCH=OFF >/dev/null
targets=(zqserver)
[ "${ZQ_SAMPLE:-0}" = 1 ] && targets+=(zqsetup-run)
cmake --build build-release -j "$(nproc)" --target "${targets[@]}"

ZQ_PROGRAM=$root/build-release/src/zqserver/zqserver ZQ_SCRIPTS=$root/build-release/src/catalogue \
    ZQ_SETUP=$root/build-release/src/setup/tool/zqsetup-run exec tools/serve.sh
