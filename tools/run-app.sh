#!/usr/bin/env bash
# Sets up, builds and runs the app. Without a display it runs under a virtual X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh"
app="${LUMEVA_BUILD_DIR:-$root/build}/Halvern/lumeva"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running on a virtual X display (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1512x982x24" "$app" "$@"
fi
exec "$app" "$@"
