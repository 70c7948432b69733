#!/usr/bin/env bash
# runTest.sh SOURCE_DIR CONFIGURED_BUILD_DIR: scripts/run.sh's build step builds the program
# with what it loads beside it, and nothing of the tests, the header checks or the benchmarks.
# run.sh runs on an empty build folder with a cmake that only records what it is asked; what
# that build would run is read from a configured tree: `ninja -t commands` lists every command
# a target needs from a clean folder, so nothing is built again.
set -euo pipefail
top=$1
configured=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/build"
cat >"$work/bin/cmake" <<'EOF'
#!/bin/sh
printf '%s\n' "$*" >>"$RUN_TEST_CALLS"
EOF
# setup.sh finds every package present and installs nothing.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
printf 'install ok installed'
EOF
chmod +x "$work/bin/cmake" "$work/bin/dpkg-query"
touch "$work/calls"

# No program appears in the empty folder, so run.sh ends after its build step.
PATH="$work/bin:$PATH" RUN_TEST_CALLS="$work/calls" TAVRI_BUILD_DIR="$work/build" \
  "$top/scripts/run.sh" >"$work/out" 2>&1 || true

build=$(grep -E '^--build ' "$work/calls" || true)
if [ "$(printf '%s\n' "$build" | grep -c .)" -ne 1 ]; then
  echo "run.sh asked cmake to build $(printf '%s\n' "$build" | grep -c .) times, not once:"
  cat "$work/calls" "$work/out"
  exit 1
fi
targets=$(printf '%s\n' "$build" | grep -oE -- '--target [^ ]+' | cut -d' ' -f2 | tr '\n' ' ' || true)
targets=${targets% }
if [ -z "$targets" ]; then
  echo "run.sh builds every target: $build"
  exit 1
fi
# shellcheck disable=SC2086  # one word per target
ninja -C "$configured" -t commands $targets >"$work/commands"

status=0
# Objects, programs and data of the tests and benchmarks lie in the tree's tests/ and bench/,
# those of the header checks in CMakeFiles/<library>_headers.dir; their sources in the
# checkout's tests/ and bench/.
if grep -E "(^| |=)(tests|bench)/|$top/(tests|bench)/|_headers\.dir/" "$work/commands" >"$work/extra"; then
  echo "run.sh's build ($targets) runs $(wc -l <"$work/extra") commands for tests, header checks or benchmarks, e.g.:"
  head -3 "$work/extra" | cut -c1-300
  status=1
fi
for needed in "-o bin/tavrilab " "-o bin/imageformats/libscaledimageplugin.so" "bin/help.pdf" "bin/help.md"; do
  if ! grep -qF -- "$needed" "$work/commands"; then
    echo "run.sh's build ($targets) does not make ${needed#-o }"
    status=1
  fi
done
if [ "$status" -eq 0 ]; then
  echo "run.sh builds $targets: $(wc -l <"$work/commands") commands, none for tests, header checks or benchmarks"
fi
exit $status
