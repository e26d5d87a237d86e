#!/usr/bin/env bash
# Starts sway on wlroots' headless backend, with XWayland, in a private mount + network namespace
# (the desktops' ns-run.sh), laid out as their wl-session.sh lays a session: STATE/env,
# STATE/in COMMAND… (runs inside, with the session's environment), STATE/pids, STATE/stop.
# No input device and no host X server: the pointer is sway's own seat cursor, moved and pressed
# through sway's IPC (SWAYSOCK), the keys come from a virtual keyboard (wtype) and pictures from
# the compositor (grim), so every event reaches XWayland as a user's would, from sway's seat.
# SWAY_RULES: lines added to sway's config.
# usage: sway-headless.sh DESKTOP_SCRIPTS STATE_DIR [WxH]
set -u
scripts=$1 state=$2 size=${3:-1512x982}
mkdir -p "$state/run" "$state/home/.config/lumeva" "$state/home/.config/sway" && chmod 700 "$state/run"
printf '[General]\nhasCompletedOnboarding=true\n' >"$state/home/.config/lumeva/lumeva.ini"
printf 'output * mode %s\nxwayland enable\n%s\n' "$size" "${SWAY_RULES:-}" >"$state/home/.config/sway/config"
: >"$state/pids"
NS_NET=1 "$scripts/ns-run.sh" 0 sleep infinity &
hold=$!
echo "$hold" >"$state/hold"
sleep 0.5
cat >"$state/in" <<EOF
#!/usr/bin/env bash
# Runs a command inside the session's namespace, with its environment.
exec nsenter --target $hold --mount --net -- env -i PATH="\$PATH" TERM=dumb bash -c '. "$state/env"; exec "\$@"' in "\$@"
EOF
cat >"$state/stop" <<EOF
#!/usr/bin/env bash
# Ends the session: every process started in it (by PID), then the namespace holder.
"$scripts/stop-pids.sh" "$state/pids" "$state/apps"
kill $hold 2>/dev/null
EOF
chmod +x "$state/in" "$state/stop"
cat >"$state/env" <<EOF
export HOME=$state/home XDG_RUNTIME_DIR=$state/run XDG_CURRENT_DESKTOP=sway
export XDG_SESSION_TYPE=wayland DBUS_SESSION_BUS_ADDRESS=unix:path=$state/bus
export XDG_CONFIG_HOME=$state/home/.config XDG_DATA_HOME=$state/home/.local/share XDG_CACHE_HOME=$state/home/.cache
EOF
inside() { "$state/in" "$@"; }
inside dbus-daemon --session --address="unix:path=$state/bus" --fork --print-pid=1 >>"$state/pids"
# sway refuses to run as root: it runs as nobody, owning its runtime folder (root's clients
# still reach its sockets)
chown -R 65534:65534 "$state/run" "$state/home/.config/sway"
inside sh -c "WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman exec setpriv --reuid=65534 --regid=65534 --clear-groups sway -c '$state/home/.config/sway/config' >'$state/compositor.log' 2>&1 & echo \$!" >>"$state/pids"
# shellcheck disable=SC2016 # the session's own runtime folder, expanded inside
for _ in $(seq 150); do
  inside sh -c 'ls "$XDG_RUNTIME_DIR"' 2>/dev/null | grep -q '^sway-ipc\.' && break
  sleep 0.2
done
sleep 3
# shellcheck disable=SC2016
wl=$(inside sh -c 'ls "$XDG_RUNTIME_DIR"' | grep -m1 '^wayland-[0-9]$')
# shellcheck disable=SC2016
ipc=$(inside sh -c 'ls "$XDG_RUNTIME_DIR"' | grep -m1 '^sway-ipc\.')
xw=$(inside sh -c 'ls /tmp/.X11-unix' | sed -n 's/^X//p' | sort -n | head -1)
echo "export WAYLAND_DISPLAY=$wl SWAYSOCK=$state/run/$ipc DISPLAY=:${xw:-none}" >>"$state/env"
# sway's XWayland (run as nobody) lets in only its own user: let root's clients in too
[ -n "$xw" ] && inside sh -c "setpriv --reuid=65534 --regid=65534 --clear-groups xhost +si:localuser:root" >/dev/null
echo "sway (headless): XWayland :${xw:-none} (inside), wayland $state/run/${wl:-none}"
