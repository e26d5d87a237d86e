#!/usr/bin/env bash
# Starts KWin's Wayland compositor with XWayland (kwin_wayland 5.27: Plasma's window manager,
# without plasmashell), nested in a window on a private Xvfb, with a session bus, in a private
# namespace, for a throw-away HOME (KWin reads STATE/home/.config/kwinrc). The host Xvfb shows the
# composited output: `import -window root` on it photographs Wayland and X11 windows alike, and
# xdotool on it drives KWin's real pointer and keyboard. In STATE/env, DISPLAY is XWayland's and
# HOST_DISPLAY the host's.
# usage: kwin.sh STATE [WxH]
set -u
# shellcheck source=session.sh
. "$(dirname "$(readlink -f "$0")")/session.sh"
session_open "$1" "${2:-1512x982}"
cat >>"$state/env" <<EOF2
export WAYLAND_DISPLAY=wayland-kwin XDG_SESSION_TYPE=wayland
export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
EOF2
session_bus
host_x 2
# A copy: the installed program carries a file capability that a container may refuse.
cp /usr/bin/kwin_wayland "$state/kwin_wayland"
spawn compositor env DISPLAY=":$HOST" QT_QPA_PLATFORM=wayland "$state/kwin_wayland" --x11-display ":$HOST" \
  --width "${size%x*}" --height "${size#*x}" --xwayland --socket wayland-kwin --no-lockscreen
until_inside 150 gdbus introspect --session -d org.kde.KWin -o /KWin ||
  { echo "kwin_wayland did not start: see $state/compositor.log" >&2; exit 1; }
xwayland_display
echo "KWin (Wayland) on the host :$HOST inside; run with in.sh $state"
