#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tavri Lab.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRI_BUILD_DIR:-$top/build}

"$top/scripts/setup.sh"
"$top/scripts/build.sh"

if [ -x "$build/bin/tavrilab" ]; then
  exec "$build/bin/tavrilab" "$@"
fi
echo "Built the core library and its tests into $build; the program itself does not exist yet."
