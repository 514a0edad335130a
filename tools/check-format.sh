#!/bin/bash
# Fails when a C++ file of the project differs from what clang-format makes of it under the
# repository's .clang-format. Usage: check-format.sh <source root>
# Run `clang-format -i FILE` on each file it names.
set -u
root=$1
cd "$root" || exit 2
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 2; }
files=$(find src tests bench fuzz -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
count=$(printf '%s\n' "$files" | wc -l)
unformatted=$(printf '%s\n' "$files" |
    xargs -P "$(nproc)" -n 40 sh -c 'for f; do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh |
    sort)
if [ -n "$unformatted" ]; then
    printf '%s\n' "$unformatted"
    echo "$(printf '%s\n' "$unformatted" | wc -l) of $count files differ from clang-format's form"
    exit 1
fi
echo "all $count files are in clang-format's form"
