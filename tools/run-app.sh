#!/usr/bin/env bash
# Sets up, builds the app (only its own programs: the tests and fuzz targets wait for
# tools/build.sh or tools/run-tests.sh) and runs it with the arguments given, for example
# `tools/run-app.sh --onboarding-step 3`. Without a display it runs on a virtual X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
LUMEVA_BUILD_TARGETS="lumeva lumeva-text-reader lumeva-calendar-reader" "$root/tools/build.sh"
app="${LUMEVA_BUILD_DIR:-$root/build}/Halvern/lumeva"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # shellcheck disable=SC2016 # expanded by the inner shell, once xvfb-run has chosen the display
  exec xvfb-run -a -s "-screen 0 1512x982x24" bash -c '
    echo "No display found: running on the virtual X display $DISPLAY. To see it:" \
      "DISPLAY=$DISPLAY import -window root shot.png (a picture), or x11vnc -display $DISPLAY (Debian's x11vnc) and a VNC viewer."
    exec "$0" "$@"' "$app" "$@"
fi
exec "$app" "$@"
