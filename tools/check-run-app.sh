#!/usr/bin/env bash
# README's first command as a new user meets it: tools/run-app.sh with no display and a home of
# its own. Passes once the island has drawn its first frame and the app, sent a TERM through the
# script, is gone within 2 s with exit status 0, leaving no virtual display behind.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
runner=""
cleanup() {
  [ -z "$runner" ] || kill -KILL "$runner" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home"
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME \
  HOME="$work/home" LUMEVA_REPORT_FIRST_PAINT=1 "$root/tools/run-app.sh" >"$work/log" 2>&1 &
runner=$!

# The first run may build the app first: give it time, and stop at once if the script dies.
deadline=$((SECONDS + 900))
until grep -q "first paint after" "$work/log"; do
  if ! kill -0 "$runner" 2>/dev/null; then
    status=0
    wait "$runner" || status=$?
    echo "tools/run-app.sh ended (status $status) before the island's first frame:" >&2
    tail -n 40 "$work/log" >&2
    runner=""
    exit 1
  fi
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "No first frame from tools/run-app.sh within 15 minutes:" >&2
    tail -n 40 "$work/log" >&2
    exit 1
  fi
  sleep 0.2
done
children=$(pgrep -P "$runner" | tr '\n' ' ')

kill -TERM "$runner"
start=$(date +%s%N)
while kill -0 "$runner" 2>/dev/null; do
  if [ $(($(date +%s%N) - start)) -gt 2000000000 ]; then
    echo "tools/run-app.sh was still running 2 s after a TERM:" >&2
    tail -n 20 "$work/log" >&2
    exit 1
  fi
  sleep 0.05
done
took_ms=$((($(date +%s%N) - start) / 1000000))
status=0
wait "$runner" || status=$?
runner=""
if [ "$status" -ne 0 ]; then
  echo "tools/run-app.sh exited with status $status after a TERM:" >&2
  tail -n 20 "$work/log" >&2
  exit 1
fi
for child in $children; do
  if kill -0 "$child" 2>/dev/null; then
    echo "Process $child ($(ps -o comm= -p "$child")) outlived tools/run-app.sh." >&2
    kill -KILL "$child" 2>/dev/null || true
    exit 1
  fi
done
echo "tools/run-app.sh: $(grep -o 'first paint after [0-9]* ms' "$work/log"), gone ${took_ms} ms after a TERM, status 0."
