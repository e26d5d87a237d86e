#!/usr/bin/env bash
# Starts GNOME Shell as the window manager and compositor of a private X11 desktop: Xvfb (with
# GLX and Composite; Mesa's software GL draws), a session bus, the services of gnome_services
# (session.sh) and `gnome-shell --x11 --replace`, in a private namespace, for a throw-away HOME.
# Returns once the Shell is up, showing the overview it opens with (Escape closes it). The
# environment (STATE/env) is a GNOME X11 session's, DISPLAY the Xvfb's.
# usage: gnome-x11.sh STATE [WxH]
set -u
# shellcheck source=session.sh
. "$(dirname "$(readlink -f "$0")")/session.sh"
session_open "$1" "${2:-1512x982}"
cat >>"$state/env" <<EOF2
export DISPLAY=:$HOST XDG_SESSION_TYPE=x11
EOF2
gnome_services
host_x 0 +extension GLX +extension Composite
spawn shell gnome-shell --x11 --replace --sm-disable
until_shell
echo "GNOME Shell (X11) on :$HOST inside; run with in.sh $state"
