#!/usr/bin/env bash
# Installs what is missing, builds the program (a Release tree in build/run,
# only what is not built yet) and starts it. Arguments go to the program: the
# first one names a document to open.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
# VARNEX_BUILD_DIR names another tree to build and start from (CI starts the
# program from the tree its test run has just built).
build="${VARNEX_BUILD_DIR:-$here/build/run}"
if [ ! -f "$build/build.ninja" ]; then
    launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVARNEX_TESTS=OFF -DVARNEX_BENCH=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target varnex -j "${JOBS:-$(nproc)}"
exec "$build/program/varnex" "$@"
