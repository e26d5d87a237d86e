#!/usr/bin/env bash
# Starts sway on wlroots' headless backend, with XWayland, and a session bus, in a private
# namespace, for a throw-away HOME. There is no input device and no host X server: the pointer
# and the keys come from devices added to sway's seat (virtual_input.py), pictures from the
# compositor (grim), so every event reaches XWayland as a user's would, from sway's seat.
# sway refuses to run as root: it runs as nobody, owning its runtime folder and config (root's
# clients still reach its sockets, and are let into its XWayland). SWAY_RULES: lines added to
# its config. In STATE/env, DISPLAY is XWayland's, SWAYSOCK sway's IPC socket.
# usage: [SWAY_RULES=...] sway.sh STATE [WxH]
set -u
# shellcheck source=session.sh
. "$(dirname "$(readlink -f "$0")")/session.sh"
session_open "$1" "${2:-1512x982}"
# nobody makes its sockets in the runtime folder, inside the session's folder
chmod 755 "$state"
mkdir -p "$state/home/.config/sway"
printf 'output * mode %s\nxwayland enable\n%s\n' "$size" "${SWAY_RULES:-}" >"$state/home/.config/sway/config"
chown -R 65534:65534 "$state/run" "$state/home/.config/sway"
cat >>"$state/env" <<EOF2
export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
EOF2
session_bus
spawn compositor env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  setpriv --reuid=65534 --regid=65534 --clear-groups sway -c "$state/home/.config/sway/config"
until_inside 150 sh -c 'ls "$XDG_RUNTIME_DIR" | grep -q "^sway-ipc\."' ||
  { echo "sway did not start: see $state/compositor.log" >&2; exit 1; }
wayland=$(inside sh -c 'ls "$XDG_RUNTIME_DIR"' | grep -m1 '^wayland-[0-9]$')
ipc=$(inside sh -c 'ls "$XDG_RUNTIME_DIR"' | grep -m1 '^sway-ipc\.')
echo "export WAYLAND_DISPLAY=$wayland SWAYSOCK=$state/run/$ipc" >>"$state/env"
xwayland_display
# sway's XWayland (run as nobody) lets in only its own user: let root's clients in too
until_inside 50 setpriv --reuid=65534 --regid=65534 --clear-groups xhost +si:localuser:root ||
  { echo "sway's XWayland let no one in: see $state/compositor.log" >&2; exit 1; }
echo "sway (headless) with XWayland $(grep -o 'DISPLAY=:[0-9]*' "$state/env" | tail -1) inside; run with in.sh $state"
