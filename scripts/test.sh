#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRI_BUILD_DIR:-$top/build}

"$top/scripts/setup.sh"
"$top/scripts/build.sh"

# GUI toolkits warn without a private runtime folder.
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
trap 'rm -rf "$runtime"' EXIT

start=$(date +%s.%N)
status=0
# One virtual X server for the run: VTK renders through X only (Mesa's llvmpipe); widget tests
# without GL choose the offscreen platform themselves.
"$top/scripts/with-display.sh" \
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" || status=$?
end=$(date +%s.%N)
echo "$(cat "$build/build-times.txt"), tests $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }') s"
exit $status
