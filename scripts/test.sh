#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRI_BUILD_DIR:-$top/build}

"$top/scripts/setup.sh"
"$top/scripts/build.sh"

# The tests write many small project files: into memory when a memory file system has room for
# them (a container's /dev/shm may have 64 MB), so the run does not wait for the disk.
shm_kb=$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')
if [ -w /dev/shm ] && [ "${shm_kb:-0}" -ge $((4 * 1024 * 1024)) ]; then
  scratch=$(mktemp -d -p /dev/shm)
else
  scratch=$(mktemp -d)
fi
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch/tmp
mkdir "$TMPDIR"
# GUI toolkits warn without a private runtime folder.
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

start=$(date +%s.%N)
status=0
# One virtual X server for the run: VTK renders through X only (Mesa's llvmpipe); widget tests
# without GL choose the offscreen platform themselves.
"$top/scripts/with-display.sh" \
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" || status=$?
end=$(date +%s.%N)
echo "$(cat "$build/build-times.txt"), tests $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }') s"
exit $status
