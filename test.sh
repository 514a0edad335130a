#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test:
# first the normal build, then the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#   ./test.sh            everything
#   ./test.sh --no-asan  skip the sanitizer build
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

asan=1
for arg in "$@"; do
    case "$arg" in
        --no-asan) asan=0 ;;
        *) echo "usage: $0 [--no-asan]" >&2; exit 2 ;;
    esac
done

packages=(cmake ninja-build g++ ccache libgtest-dev libgmock-dev libbenchmark-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "== installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
fi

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

echo "== build"
build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs"

if ((asan)); then
    echo "== sanitizer build"
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DZQ_SANITIZE=ON -DZQ_BENCH=OFF
    echo "== sanitizer tests"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE e2e
fi
