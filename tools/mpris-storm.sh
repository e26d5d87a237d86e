#!/usr/bin/env bash
# Runs the app on a private virtual display and session bus with a throw-away home, then a hostile
# storm of media players beside it (tools/mpris-storm.py) while a watchdog calls the app's own
# interface once a second. Prints the watchdog's figures and the app's CPU time over the storm;
# exits non-zero when an answer came late or the app died.
#
#   tools/mpris-storm.sh [storm options...]
#
# LUMEVA_BUILD_DIR (build/) names the build to run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
app="${LUMEVA_BUILD_DIR:-$root/build}/Halvern/lumeva"

if [ "${1:-}" = "--inside" ]; then
  shift
  log=$HOME/app.log
  QT_QPA_PLATFORM=xcb "$app" >"$log" 2>&1 &
  app_pid=$!
  trap 'kill -TERM "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 200); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner \
      string:com.ardwent.halvern >/dev/null 2>&1 && break
    sleep 0.05
  done
  cpu() { awk '{ total += $1 } END { printf "%d\n", total }' /proc/"$app_pid"/task/*/schedstat; }
  before=$(cpu)
  status=0
  "$root/tools/mpris-storm.py" "$@" || status=$?
  if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "the app died during the storm" >&2
    exit 1
  fi
  after=$(cpu)
  echo "app: $(((after - before) / 1000000)) ms of CPU over the storm, $(awk '/VmHWM/ { print $2 / 1024 " MB peak resident" }' /proc/"$app_pid"/status)"
  exit "$status"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config/lumeva" "$home/data" "$home/cache" "$home/state" "$home/runtime"
chmod 700 "$home/runtime"
printf '[General]\nhasCompletedOnboarding=true\n' >"$home/config/lumeva/lumeva.ini"
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u SESSION_MANAGER \
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime" \
  xvfb-run -a -s "-screen 0 1512x982x24 -nolisten tcp" \
  dbus-run-session -- "$0" --inside "$@"
