#!/bin/sh
# The game in a window on a virtual X display: start-up reaches the title, and a quit request
# ends it with status 0 (in a sanitizer build, also without leak reports). Its data folder is a
# temporary one, so the user's saves and flags are never touched.
# Usage: xvfb-run -a sh GameUnderVirtualDisplay.sh path/to/gulchward
game="$1"
work=$(mktemp -d)
log="$work/log"
XDG_DATA_HOME="$work/data" "$game" >"$log" 2>&1 &
pid=$!
waited=0
while ! grep -q "Start-up complete: the title is up." "$log"; do
  if ! kill -0 "$pid" 2>/dev/null; then
    cat "$log"; echo "FAILED: the game ended before the title was up"; rm -rf "$work"; exit 1
  fi
  waited=$((waited + 1))
  if [ "$waited" -gt 1200 ]; then
    kill -KILL "$pid"; cat "$log"; echo "FAILED: no title after 120 s"; rm -rf "$work"; exit 1
  fi
  sleep 0.1
done
kill -TERM "$pid"  # what the window manager's close and a logout send
wait "$pid"
status=$?
cat "$log"
rm -rf "$work"
if [ "$status" -ne 0 ]; then echo "FAILED: exit status $status"; exit 1; fi
