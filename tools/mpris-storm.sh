#!/usr/bin/env bash
# Runs the app on a private virtual display and session bus with a throw-away home, lets it settle,
# then a storm of media players beside it (tools/mpris-storm.py) while a watchdog times the app's
# GUI thread through its own interface. Prints the watchdog's figures, the app's CPU over the
# storm and its resident memory before, during and after it; exits non-zero when an answer came
# late or the app died.
#
#   tools/mpris-storm.sh [storm options...]      e.g. --mix busy
#
# LUMEVA_BUILD_DIR (build/) names the build to run; LUMEVA_STORM_SETTLE (10 s) how long the app
# rests before the storm.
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
  sleep "${LUMEVA_STORM_SETTLE:-10}"
  # Every half second: the time, the resident memory in kB and the CPU used so far in ns.
  samples=$HOME/samples
  (
    while kill -0 "$app_pid" 2>/dev/null; do
      echo "$(date +%s.%N) $(awk '/^VmRSS:/ { print $2 }' /proc/"$app_pid"/status 2>/dev/null || echo 0)" \
        "$(cat /proc/"$app_pid"/task/*/schedstat 2>/dev/null | awk '{ total += $1 } END { printf "%d", total }')"
      sleep 0.5
    done
  ) >"$samples" &
  sampler=$!
  sleep 1
  start=$(date +%s.%N)
  status=0
  "$root/tools/mpris-storm.py" "$@" | tee "$HOME/storm.out" || status=$?
  kill "$sampler" 2>/dev/null || true
  if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "the app died during the storm" >&2
    exit 1
  fi
  # The storm's length as the storm was told it.
  seconds=$(printf '%s\n' "$@" | awk 'prev == "--seconds" { s = $1 } { prev = $1 } END { print s ? s : 30 }')
  awk -v start="$start" -v seconds="$seconds" '
    $1 < start { before = $2; cpu0 = $3; t0 = $1 }
    $1 >= start && $1 <= start + seconds { if ($2 > peak) peak = $2; cpu1 = $3; t1 = $1 }
    { last = $2 }
    END {
      printf "app: %.1f %% of a core over the storm; resident %.1f MB before, %.1f MB at most during, %.1f MB after\n",
        (cpu1 - cpu0) / 1e7 / (t1 - t0), before / 1024, peak / 1024, last / 1024
    }' "$samples"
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
