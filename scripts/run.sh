#!/usr/bin/env bash
# Installs what is missing, builds the program (none of the tests), and starts Tavri Lab.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRI_BUILD_DIR:-$top/build}

"$top/scripts/setup.sh"
"$top/scripts/build.sh" tavrilab_program

if [ -x "$build/bin/tavrilab" ]; then
  exec "$build/bin/tavrilab" "$@"
fi
echo "The program was not built into $build/bin." >&2
exit 1
