#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test:
# first the normal build, then the tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the threaded layers' tests under ThreadSanitizer, then each
# fuzz target for a few seconds on its seeds.
#   ./test.sh            everything
#   ./test.sh --no-asan  skip the sanitizer build
#   ./test.sh --no-tsan  skip the ThreadSanitizer build
#   ./test.sh --no-fuzz  skip building and briefly running the fuzz targets
#   ./test.sh --quick    only the normal build and its tests
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

asan=1
tsan=1
fuzz=1
for arg in "$@"; do
    case "$arg" in
        --no-asan) asan=0 ;;
        --no-tsan) tsan=0 ;;
        --no-fuzz) fuzz=0 ;;
        --quick) asan=0; tsan=0; fuzz=0 ;;
        *) echo "usage: $0 [--no-asan] [--no-tsan] [--no-fuzz] [--quick]" >&2; exit 2 ;;
    esac
done

packages=(cmake ninja-build g++ ccache libgtest-dev libgmock-dev libbenchmark-dev
          clang-14 libclang-rt-14-dev libmd-dev libsodium-dev libsodium23 python3
          postgresql sqlite3 unixodbc libsqliteodbc odbc-postgresql
          chromium chromium-driver python3-selenium
          nginx libfaketime
          python3-pil)
# npm fetches axe-core for the browser test; a Node.js installation that brings its own npm
# (and conflicts with Debian's npm package) is used as it is.
command -v npm >/dev/null || packages+=(npm)
tools/install-packages.sh "${packages[@]}"

# A clean clone in another folder reuses the cache: paths are taken relative to the checkout.
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zq-ccache}"
export CCACHE_NOHASHDIR=1
jobs=$(nproc)

build() { # folder, cmake options...
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

# A throw-away PostgreSQL cluster on loopback for the tests labelled "db"; stopped on exit.
# PostgreSQL refuses to run as root, so the cluster belongs to the postgres user.
start_postgres() {
    pgbin=$(dirname "$(command -v initdb 2>/dev/null || ls /usr/lib/postgresql/*/bin/initdb | tail -1)")
    pgdir=$(mktemp -d /tmp/zq-pg.XXXXXX)
    pgrun=()
    if [ "$(id -u)" = 0 ]; then
        chown postgres: "$pgdir"
        pgrun=(runuser -u postgres --)
    fi
    local port
    for port in $(shuf -i 20000-60000 -n 20); do
        (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
    done
    "${pgrun[@]}" "$pgbin/initdb" -D "$pgdir/data" -A trust -U postgres -E UTF8 >"$pgdir/initdb.log" 2>&1
    "${pgrun[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w \
        -o "-p $port -k $pgdir -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
    stop_postgres() {
        "${pgrun[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
        rm -rf "$pgdir"
    }
    trap stop_postgres EXIT
    export ZQ_PG_HOST=127.0.0.1 ZQ_PG_PORT=$port ZQ_PG_USER=postgres
    echo "== PostgreSQL on 127.0.0.1:$port"
}
start_postgres

echo "== build"
build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs" | tee build/ctest.log

if ((asan)); then
    echo "== sanitizer build"
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DZQ_SANITIZE=ON -DZQ_BENCH=OFF
    echo "== sanitizer tests"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs" | tee build-asan/ctest.log
fi

if ((tsan)); then
    # The layers that run threads of their own: the base and platform libraries, the server
    # and its HTTP side, the data sources and the database objects, with their live-database
    # and end-to-end programs. Only their test programs are built, and the server program the
    # end-to-end ones start (they depend on it).
    echo "== thread sanitizer build"
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_TSAN=ON \
        -DZQ_BENCH=OFF >/dev/null
    tsan_labels='^(base|platform|server|http|sources|database)$'
    tsan_programs='test_\(base\|platform\|server\|http\|sources\|database\)\(_db\|_e2e\(_db\)\?\)\?'
    mapfile -t tsan_targets < <(ninja -C build-tsan -t targets all |
        sed -n "s/^\($tsan_programs\):.*/\1/p" | sort -u)
    cmake --build build-tsan -j "$jobs" --target "${tsan_targets[@]}"
    # Tests that misuse a mutex on purpose (a release by a thread that does not hold it, a
    # holder that ends while holding it): the sanitizer reports the misuse itself. The stack
    # size test reads back a size that the sanitizer's runtime changes (its own thread data
    # shares the stack), so it says nothing about our rounding there.
    tsan_skip='VMutex\.(UnlockByAThreadThatDoesNotHoldItFails|MutexOfAnEndedHolderPassesToTheNextWaiter)$'
    tsan_skip+='|PlatformMutex\.AbandonedMutexIsReportedOnceAndStaysRecursive$'
    tsan_skip+='|PlatformThreads\.StackSizeIsRoundedUp$'
    echo "== thread sanitizer tests"
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:allocator_may_return_null=1 \
        ctest --test-dir build-tsan -L "$tsan_labels" -E "$tsan_skip" --output-on-failure \
        -j "$jobs" | tee build-tsan/ctest.log
fi

if ((fuzz)) && compgen -G "fuzz/*.cpp" >/dev/null; then
    echo "== fuzz targets"
    CC=clang-14 CXX=clang++-14 build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_FUZZ=ON \
        -DBUILD_TESTING=OFF -DZQ_BENCH=OFF
    # One input running past the time-out fails the run: the seeds include inputs as large as
    # the server takes, so a cost that grows faster than the input shows up here.
    for src in fuzz/*.cpp; do
        name=$(basename "$src" .cpp)
        work=$(mktemp -d)
        [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
        echo "-- $name"
        ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
            "build-fuzz/fuzz/$name" -max_total_time="${FUZZ_SECONDS:-10}" -timeout=30 \
            -report_slow_units=30 -rss_limit_mb=2048 -print_final_stats=0 "$work" \
            2>"build-fuzz/$name.log" ||
            { tail -50 "build-fuzz/$name.log"; rm -rf "$work"; exit 1; }
        rm -rf "$work"
    done
    echo "fuzz targets: all ran clean"
fi

echo "== summary"
grep -h 'tests passed' build/ctest.log
((asan)) && grep -h 'tests passed' build-asan/ctest.log | sed 's/^/sanitizer: /'
((tsan)) && grep -h 'tests passed' build-tsan/ctest.log | sed 's/^/thread sanitizer: /'
exit 0
