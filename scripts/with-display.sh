#!/usr/bin/env bash
# Runs a command with a virtual X server of its own (VTK renders through X only).
# The server picks a free display number itself (-displayfd): runs side by side never race for
# one, as `xvfb-run -a` does when it guesses a number that another run takes first. Only
# clients that hold the run's cookie get in. The server never resets: by default it resets
# whenever its last client leaves, and a client that connects meanwhile (parallel tests come and
# go all the time) is refused, which ends a VTK window with "bad X server connection".
set -euo pipefail

dir=$(mktemp -d)
server=
cleanUp() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanUp EXIT

export XAUTHORITY=$dir/Xauthority
touch "$XAUTHORITY"
cookie=$(mcookie)
# The server accepts every cookie in its file, whatever display an entry names.
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp -auth "$XAUTHORITY" \
  3>"$dir/display" 2>"$dir/server.log" &
server=$!
# The number arrives once the server accepts connections; nothing when it failed to start.
if ! read -r number <"$dir/display" || [ -z "$number" ]; then
  echo "with-display.sh: the X server did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
xauth -q -f "$XAUTHORITY" add ":$number" . "$cookie"
export DISPLAY=:$number

status=0
"$@" || status=$?
exit $status
