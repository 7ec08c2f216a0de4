#!/usr/bin/env bash
# Runs one fuzz target of a clang build (see README): scripts/fuzz.sh <target> [libFuzzer options...]
# The run's corpus grows in build/fuzz/corpus/<target>; the committed seeds in
# fuzz/corpus/<target> and the dictionary fuzz/<target>.dict (when there is one)
# are read, never written.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
target="${1:?usage: scripts/fuzz.sh <target> [libFuzzer options...]}"
shift
binary="build/fuzz/fuzz/varnex_fuzz_${target}"
[ -x "$binary" ] || { echo "error: $binary not built (see README: Fuzz targets)" >&2; exit 1; }
work="build/fuzz/corpus/${target}"
mkdir -p "$work"
options=()
[ -f "fuzz/${target}.dict" ] && options+=("-dict=fuzz/${target}.dict")
export QT_QPA_PLATFORM=offscreen
# Undefined behaviour (an overflow, a bad shift) stops the run as a crash
# would, with the input saved, instead of a line in the log the run goes past.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
exec "$binary" "${options[@]}" "$@" "$work" "fuzz/corpus/${target}"
