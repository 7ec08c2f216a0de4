#!/usr/bin/env bash
# Builds the Debian package: the Release tree of the program alone that
# ./run.sh builds (build/run; only what is not built yet), then CPack. Prints
# the path of build/run/varnex_<version>_<arch>.deb; install it with
#   sudo apt-get install ./build/run/varnex_*.deb
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh"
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
rm -f "$build"/varnex_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/varnex_*.deb
