#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, unity batches, ccache when present): everything, or
# the targets named as arguments.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRI_BUILD_DIR:-$top/build}
targets=()
for target in "$@"; do targets+=(--target "$target"); done

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

t0=$(seconds)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
t1=$(seconds)
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
t2=$(seconds)
echo "build${*:+ of $*}: configure $(elapsed "$t0" "$t1") s, build $(elapsed "$t1" "$t2") s" | tee "$build/build-times.txt"
