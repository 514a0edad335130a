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
#   ./test.sh --fresh    as a new user's machine would run it: HOME and XDG_CACHE_HOME point at
#                        an empty folder for the whole run (the compiler cache is kept), so a
#                        step that only works with something left in a cache fails here too
# Everything a test needs from outside is fetched here, before the tests start; the tests only
# read it.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

asan=1
tsan=1
fuzz=1
fresh=0
for arg in "$@"; do
    case "$arg" in
        --no-asan) asan=0 ;;
        --no-tsan) tsan=0 ;;
        --no-fuzz) fuzz=0 ;;
        --quick) asan=0; tsan=0; fuzz=0 ;;
        --fresh) fresh=1 ;;
        *) echo "usage: $0 [--no-asan] [--no-tsan] [--no-fuzz] [--quick] [--fresh]" >&2; exit 2 ;;
    esac
done

# Where the time goes, printed at the end.
timings=()
phase_name='' phase_start=$SECONDS
phase() { # name of the phase that starts now
    [ -n "$phase_name" ] && timings+=("$(printf '%-28s %5d s' "$phase_name" $((SECONDS - phase_start)))")
    phase_name=$1 phase_start=$SECONDS
    [ -n "$1" ] && echo "== $1"
    return 0
}

phase packages
packages=(cmake ninja-build g++ ccache libgtest-dev libgmock-dev libbenchmark-dev
          clang-14 libclang-rt-14-dev libmd-dev libsodium-dev libsodium23
          libjemalloc-dev libjemalloc2 python3
          postgresql sqlite3 unixodbc libsqliteodbc odbc-postgresql
          chromium chromium-driver chromium-headless-shell python3-selenium
          nginx
          python3-pil
          fonts-urw-base35 aglfn qpdf poppler-utils libxml2-utils
          python3-aiosmtpd
          python3-zeep
          clang-format)
# npm fetches axe-core for the browser tests; a Node.js installation that brings its own npm
# (and conflicts with Debian's npm package) is used as it is.
command -v npm >/dev/null || packages+=(npm)
# The POP3 client's tests run their own Dovecot.
packages+=(dovecot-pop3d)
tools/install-packages.sh "${packages[@]}"

# A clean clone in another folder reuses the cache: paths are taken relative to the checkout.
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zq-ccache}"
export CCACHE_NOHASHDIR=1
jobs=$(nproc)

# What runs when the script ends, however it ends (the fresh home, the PostgreSQL cluster).
at_exit=()
trap 'for step in "${at_exit[@]}"; do $step; done' EXIT

if ((fresh)); then
    fresh_home=$(mktemp -d /tmp/zq-fresh-home.XXXXXX)
    chmod 755 "$fresh_home" # the PostgreSQL clusters' owner passes through it too
    remove_fresh_home() { rm -rf "$fresh_home"; }
    at_exit+=(remove_fresh_home)
    export HOME=$fresh_home XDG_CACHE_HOME=$fresh_home/.cache
    echo "== fresh: HOME=$HOME (compiler cache $CCACHE_DIR kept)"
fi

phase "fetch axe-core"
/usr/bin/python3 tools/axe_core.py

# Line tables only (-g1): enough for the sanitizers' and the debugger's backtraces, and about a
# third less compile time than full debug information, which these builds never need.
light_debug=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
             -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
             -DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1")
build() { # folder, cmake options...
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "${light_debug[@]}" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

source tools/postgres-start.sh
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
    stop_postgres() {
        "${pgrun[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
        rm -rf "$pgdir"
    }
    at_exit+=(stop_postgres)
    "${pgrun[@]}" "$pgbin/initdb" -D "$pgdir/data" -A trust -U postgres -E UTF8 >"$pgdir/initdb.log" 2>&1 ||
        { tail -n 20 "$pgdir/initdb.log" >&2; exit 1; }
    # Another run on this machine may take the port between the look and the start: then
    # another port is tried. Every test that runs at once holds a few connections (its own, its
    # server's pool, a browser road's two servers), about seven at the peak: PostgreSQL's default
    # of 100 refuses some of them once a dozen tests run side by side.
    local port tries status connections=$((jobs * 25 > 400 ? jobs * 25 : 400))
    for tries in 1 2 3 4 5; do
        port=$(postgres_free_port)
        status=0
        postgres_start "$pgdir/data" "$port" "$pgdir" "$pgdir/server.log" -c fsync=off \
            -c max_connections=$connections || status=$?
        ((status == 3)) || break
    done
    ((status == 0)) || exit 1
    export ZQ_PG_HOST=127.0.0.1 ZQ_PG_PORT=$port ZQ_PG_USER=postgres
    echo "== PostgreSQL on 127.0.0.1:$port"
}
start_postgres

# The live-database tests copy each new company database from a template made once per run.
export ZQ_TEST_TEMPLATES
ZQ_TEST_TEMPLATES=$(mktemp -d /tmp/zq-templates.XXXXXX)
remove_templates() { rm -rf "$ZQ_TEST_TEMPLATES"; }
at_exit+=(remove_templates)

# The sanitizer, thread-sanitizer and fuzz builds. They run beside the normal tests, at the
# lowest priority: they take the processor time that the tests leave idle (a test waiting on
# the browser or the database, the tail of the longest tests), and give it back at once when a
# test wants it. Each writes its own log, shown only when it fails.
build_asan() {
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DZQ_SANITIZE=ON -DZQ_BENCH=OFF
}
# The layers that run threads of their own: the base and platform libraries, the server and its
# HTTP side, the data sources and the database objects, with their live-database and end-to-end
# programs. Only their test programs are built, and the server program the end-to-end ones
# start (they depend on it).
tsan_labels='^(base|platform|server|http|sources|database)$'
build_tsan() {
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_TSAN=ON \
        -DZQ_BENCH=OFF "${light_debug[@]}" >/dev/null
    local programs='test_\(base\|platform\|server\|http\|sources\|database\)\(_db\|_e2e\(_db\)\?\)\?'
    local targets
    mapfile -t targets < <(ninja -C build-tsan -t targets all |
        sed -n "s/^\($programs\):.*/\1/p" | sort -u)
    cmake --build build-tsan -j "$jobs" --target "${targets[@]}"
}
# Only the fuzz targets are built (and the libraries they link).
fuzz_targets=()
compgen -G "fuzz/*.cpp" >/dev/null && mapfile -t fuzz_targets < <(basename -s .cpp fuzz/*.cpp)
((${#fuzz_targets[@]})) || fuzz=0
build_fuzz() {
    CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZQ_FUZZ=ON -DBUILD_TESTING=OFF -DZQ_BENCH=OFF "${light_debug[@]}" >/dev/null
    cmake --build build-fuzz -j "$jobs" --target "${fuzz_targets[@]}"
}
side_builds() {
    local name start
    for name in asan tsan fuzz; do
        ((${!name})) || continue
        start=$SECONDS
        if ! "build_$name" >"build/side-build-$name.log" 2>&1; then
            echo "the $name build failed; its log:"
            tail -n 100 "build/side-build-$name.log"
            return 1
        fi
        echo "$name build: $((SECONDS - start)) s beside the tests"
    done
}

phase build
# Warnings are errors. The compiler cache hands back a file's warnings with its cached object
# (and ignores -Werror in its key), so the build's output is read for them too.
mkdir -p build
build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_WERROR=ON 2>&1 | tee build/build-output.log
if grep -q 'warning:' build/build-output.log; then
    grep -A3 'warning:' build/build-output.log | head -n 60
    echo "the build warns; warnings are errors here"
    exit 1
fi
side_pid=
if ((asan || tsan || fuzz)); then
    # A session of its own, so that a failed run stops the whole group (cmake, ninja, compilers).
    setsid nice -n 19 bash -c "$(declare -f build build_asan build_tsan build_fuzz side_builds)
        $(declare -p jobs asan tsan fuzz fuzz_targets light_debug); side_builds" &
    side_pid=$!
    stop_side_builds() { [ -n "$side_pid" ] && kill -- "-$side_pid" 2>/dev/null || true; }
    at_exit+=(stop_side_builds)
fi
phase tests
ctest --test-dir build --output-on-failure -j "$jobs" | tee build/ctest.log

if [ -n "$side_pid" ]; then
    phase "rest of the side builds"
    # Nothing else runs now: the rest of them takes its full share.
    renice -n 0 -g "$side_pid" >/dev/null 2>&1 || true
    side_status=0
    wait "$side_pid" || side_status=$?
    side_pid=
    ((side_status == 0)) || exit 1
fi

if ((asan)); then
    phase "sanitizer tests"
    # The tests of the layers above the data layer run here on SQLite only: their PostgreSQL
    # halves reach the same code of ours, and the data layer's own tests (data, sources,
    # database, server) run on both products here. Of the browser roads, two run, on SQLite:
    # the link walk, which renders every page for every role, and the timesheet road, which
    # posts the sheets; the others spend nearly all their time in the browser.
    asan_exclude='^(business|pages|app|notify|api|email|charts|serverpages|catalogue)\..*/PostgreSQL( |$)'
    asan_roads='^browser\.(LinkWalkRoad|TimesheetRoad)/SQLite$'
    asan_skip=$(ctest --test-dir build-asan -N -L '^browser$' | sed -n 's/^ *Test *#[0-9]*: //p' |
        grep -vE "$asan_roads" | sed 's/[.]/\\./g' | paste -sd'|')
    [ -n "$asan_skip" ] && asan_exclude+="|^($asan_skip)\$"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan -E "$asan_exclude" --output-on-failure -j "$jobs" |
        tee build-asan/ctest.log
fi

if ((tsan)); then
    # Tests that misuse a mutex on purpose (a release by a thread that does not hold it, a
    # holder that ends while holding it): the sanitizer reports the misuse itself. The stack
    # size test reads back a size that the sanitizer's runtime changes (its own thread data
    # shares the stack), so it says nothing about our rounding there.
    tsan_skip='VMutex\.(UnlockByAThreadThatDoesNotHoldItFails|MutexOfAnEndedHolderPassesToTheNextWaiter)$'
    tsan_skip+='|PlatformMutex\.AbandonedMutexIsReportedOnceAndStaysRecursive$'
    tsan_skip+='|PlatformThreads\.StackSizeIsRoundedUp$'
    phase "thread sanitizer tests"
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:allocator_may_return_null=1 \
        ctest --test-dir build-tsan -L "$tsan_labels" -E "$tsan_skip" --output-on-failure \
        -j "$jobs" | tee build-tsan/ctest.log
fi

if ((fuzz)); then
    phase "fuzz targets"
    # Each target runs on one processor, so they run side by side, one per processor. One
    # input running past the time-out fails the run: the seeds include inputs as large as the
    # server takes, so a cost that grows faster than the input shows up here.
    fuzz_one() { # target name
        local name=$1 work status=0
        work=$(mktemp -d)
        [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
        ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
            "build-fuzz/fuzz/$name" -max_total_time="${FUZZ_SECONDS:-10}" -timeout=30 \
            -report_slow_units=30 -rss_limit_mb=2048 -print_final_stats=0 "$work" \
            2>"build-fuzz/$name.log" || status=$?
        rm -rf "$work"
        if ((status)); then
            { echo "-- $name: FAILED"; tail -50 "build-fuzz/$name.log"; } | flock build-fuzz -c cat
            return 1
        fi
        echo "-- $name: clean"
    }
    export -f fuzz_one
    printf '%s\n' "${fuzz_targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1"' _ {}
    echo "fuzz targets: all ran clean"
fi

phase ''
echo "== time"
printf '%s\n' "${timings[@]}"
printf '%-28s %5d s\n' "whole run" "$SECONDS"
echo "== disk"
du -sh build build-asan build-tsan build-fuzz "$CCACHE_DIR" 2>/dev/null || true
echo "== summary"
grep -h 'tests passed' build/ctest.log
((asan)) && grep -h 'tests passed' build-asan/ctest.log | sed 's/^/sanitizer: /'
((tsan)) && grep -h 'tests passed' build-tsan/ctest.log | sed 's/^/thread sanitizer: /'
exit 0
