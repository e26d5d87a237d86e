#!/usr/bin/env bash
# Sets up, builds the app (only its own programs: the tests and fuzz targets wait for
# tools/build.sh or tools/run-tests.sh) and runs it with the arguments given, for example
# `tools/run-app.sh --onboarding-step 3`. Without a display it runs on a virtual X display, with
# a session bus of its own where there is none; both go when the app goes, and a TERM, an INT or
# a HUP sent to this script reaches the app.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
LUMEVA_BUILD_TARGETS="lumeva lumeva-text-reader lumeva-calendar-reader lumeva-media" "$root/tools/build.sh"
app="${LUMEVA_BUILD_DIR:-$root/build}/Halvern/lumeva"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
fi

work=$(mktemp -d)
helpers=()
app_pid=""
# shellcheck disable=SC2317 # run by the EXIT trap
finish() {
  [ -z "$app_pid" ] || kill -TERM "$app_pid" 2>/dev/null || true
  local helper
  for helper in "${helpers[@]}"; do
    kill "$helper" 2>/dev/null || true
    wait "$helper" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap finish EXIT

# start_helper NAME COMMAND...: starts COMMAND, which writes one line to its file descriptor 3
# once it serves (a display number, a bus address); the line is left in $served.
served=""
start_helper() {
  local name=$1
  shift
  mkfifo "$work/fifo"
  "$@" 3>"$work/fifo" >"$work/$name.log" 2>&1 &
  helpers+=("$!")
  if ! read -r -t 10 served <"$work/fifo"; then
    echo "The $name did not start:" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  rm "$work/fifo"
}

start_helper "virtual X display" Xvfb -displayfd 3 -screen 0 1512x982x24 -nolisten tcp
export DISPLAY=":$served"
# Without a bus of its own, the first D-Bus client would start one tied to the virtual display
# (dbus-launch) that outlives it, and the services that bus starts with it.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  start_helper "session bus" dbus-daemon --session --nofork --print-address=3
  export DBUS_SESSION_BUS_ADDRESS="$served"
fi
echo "No display found: running on the virtual X display $DISPLAY. To see it:" \
  "DISPLAY=$DISPLAY import -window root shot.png (a picture), or x11vnc -display $DISPLAY" \
  "(the x11vnc package) and a VNC viewer."

"$app" "$@" &
app_pid=$!
trap 'kill -TERM "$app_pid" 2>/dev/null || true' TERM INT HUP
# wait returns early when a trapped signal arrives: wait on until the app has gone, then take
# its own exit status (bash keeps it for the asking).
while kill -0 "$app_pid" 2>/dev/null; do
  wait "$app_pid" || true
done
status=0
wait "$app_pid" || status=$?
app_pid=""
exit "$status"
