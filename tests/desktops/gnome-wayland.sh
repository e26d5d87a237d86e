#!/usr/bin/env bash
# Starts GNOME Shell as a Wayland compositor with XWayland, nested in a window on a private Xvfb
# (`gnome-shell --wayland --nested`), with a session bus and the services of gnome_services
# (session.sh), in a private namespace, for a throw-away HOME. The host Xvfb shows the composited
# output: `import -window root` on it photographs Wayland and X11 windows alike, and xdotool on it
# drives the Shell's real pointer and keyboard. Returns once the Shell is up, showing the
# overview it opens with (Escape on the host closes it). In STATE/env, DISPLAY is XWayland's and
# HOST_DISPLAY the host's.
# usage: gnome-wayland.sh STATE [WxH]
set -u
# shellcheck source=session.sh
. "$(dirname "$(readlink -f "$0")")/session.sh"
session_open "$1" "${2:-1512x982}"
cat >>"$state/env" <<EOF2
export WAYLAND_DISPLAY=wayland-gnome XDG_SESSION_TYPE=wayland
EOF2
gnome_services
host_x 2 +extension GLX
spawn shell env DISPLAY=":$HOST" MUTTER_DEBUG_DUMMY_MODE_SPECS="$size" \
  gnome-shell --wayland --nested --wayland-display wayland-gnome
until_shell
xwayland_display
echo "GNOME Shell (Wayland) on the host :$HOST inside; run with in.sh $state"
