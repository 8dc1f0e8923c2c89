#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures the game alone (TILEBACK_BUILD_SERVER and BUILD_TESTING off) in
# a folder of its own, with CMake forbidden to find the server's and the
# tests' packages, and checks that what it would build is the game and no
# server, test or benchmark.
#
#   tests/install/game-alone.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1
build=$2
rm -rf "$build"
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTILEBACK_BUILD_SERVER=OFF -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON -DCMAKE_DISABLE_FIND_PACKAGE_PostgreSQL=ON \
    >"$build.log" 2>&1 || {
    cat "$build.log"
    echo "game-alone: FAILED: the game alone does not configure without the server's and tests' packages" >&2
    exit 1
}
targets=$(ninja -C "$build" -t targets all | sed 's/:.*//')
status=0
grep -qx tileback <<<"$targets" || {
    echo "game-alone: FAILED: no tileback target" >&2
    status=1
}
for unwanted in tileback-ranking test_core test_app bench_render; do
    if grep -qx "$unwanted" <<<"$targets"; then
        echo "game-alone: FAILED: the game alone would build $unwanted" >&2
        status=1
    fi
done
if grep -q "^HTTPLIB_" "$build/CMakeCache.txt"; then
    echo "game-alone: FAILED: the game alone looked for cpp-httplib" >&2
    status=1
fi
rm -rf "$build" "$build.log"
exit $status
