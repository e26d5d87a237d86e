# Sourced by the desktops' start scripts (gnome-x11.sh, gnome-wayland.sh, kwin.sh, sway.sh): lays
# out a session's folder and opens the private namespace the whole session runs in.
#
# The namespace has mounts of its own, with a fresh /tmp, and a network of its own, so that the X
# displays made inside (XWayland takes the lowest free number and offers no option) and their
# abstract sockets are reachable from nothing outside: sessions started side by side never meet,
# and every session's host X server can take the same number. The session's folder, this folder
# and the folders named in SESSION_KEEP, where they lie under /tmp, are bound back in.
#
# The session's folder (STATE) holds:
#   env     its environment, for the commands run inside (in.sh STATE COMMAND...)
#   hold    the PID of the process that holds the namespace, and ns its mount namespace
#   home/   a throw-away HOME, with the app's first-run window already done
#   run/    XDG_RUNTIME_DIR
#   *.log   what the processes started in it print
# stop.sh STATE ends every process in it.
# shellcheck shell=bash

# The host X server's display number, inside the namespace.
HOST=99
desktops=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")

# session_open STATE WxH: the folder and the namespace; sets `state` and `size`. Mesa's software
# renderer, which the compositors draw with, takes two threads rather than one for each core:
# the sessions run beside other tests.
session_open() {
  state=$(readlink -f "$1") size=$2
  mkdir -p "$state/run" "$state/home/.config/lumeva" "$state/home/.local/share" "$state/home/.cache" &&
    chmod 700 "$state/run" || exit 1
  printf '[General]\nhasCompletedOnboarding=true\n' >"$state/home/.config/lumeva/lumeva.ini"
  rm -f "$state/hold"
  # In a session of its own, the holder outlives a signal to the caller's process group (Control-C),
  # so that the caller can still end the session with stop.sh.
  # shellcheck disable=SC2086 # SESSION_KEEP is a list of folders
  setsid unshare --mount --propagation private --net -- bash -c '
    set -e
    state=$1
    shift
    ip link set lo up 2>/dev/null || true
    mount --bind /tmp /mnt
    mount -t tmpfs -o mode=1777 tmpfs /tmp
    for folder in "$@"; do
      case $folder in /tmp/?*)
        mkdir -p "$folder"
        mount --bind "/mnt/${folder#/tmp/}" "$folder"
      esac
    done
    mkdir -m 1777 /tmp/.X11-unix
    echo $$ >"$state/hold"
    exec sleep infinity
  ' hold "$state" "$state" "$desktops" ${SESSION_KEEP:-} </dev/null >"$state/hold.log" 2>&1 &
  for _ in $(seq 100); do [ -s "$state/hold" ] && break; sleep 0.1; done
  [ -s "$state/hold" ] || { echo "no private namespace: see $state/hold.log" >&2; exit 1; }
  readlink "/proc/$(cat "$state/hold")/ns/mnt" >"$state/ns"
  cat >"$state/env" <<EOF
export HOME=$state/home XDG_RUNTIME_DIR=$state/run HOST_DISPLAY=:$HOST
export XDG_CONFIG_HOME=$state/home/.config XDG_DATA_HOME=$state/home/.local/share XDG_CACHE_HOME=$state/home/.cache
export DBUS_SESSION_BUS_ADDRESS=unix:path=$state/bus
export LP_NUM_THREADS=2
EOF
}

inside() { "$desktops/in.sh" "$state" "$@"; }

# spawn NAME COMMAND...: starts COMMAND inside, in the background, its output in STATE/NAME.log.
spawn() {
  local name=$1
  shift
  inside sh -c 'log=$1; shift; "$@" </dev/null >"$log" 2>&1 &' spawn "$state/$name.log" "$@"
}

# until_inside TRIES COMMAND...: runs COMMAND inside every 0.2 s until it succeeds, TRIES times
# at most; fails if it never did.
until_inside() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    inside "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

# session_bus: the session's bus, at STATE/bus.
session_bus() {
  inside dbus-daemon --session --address="unix:path=$state/bus" --fork </dev/null >/dev/null 2>>"$state/bus.log"
}

# host_x BORDER [OPTIONS...]: the private Xvfb the desktop shows on, as large as the output plus
# BORDER pixels each way (the frame around a nested compositor's window), with Xvfb's OPTIONS.
host_x() {
  local border=$1
  shift
  spawn xvfb Xvfb ":$HOST" -screen 0 "$((${size%x*} + border))x$((${size#*x} + border))x24" -nolisten tcp "$@"
  until_inside 50 test -e "/tmp/.X11-unix/X$HOST" || { echo "Xvfb did not start" >&2; exit 1; }
}

# gnome_services: what GNOME Shell needs beside its session bus: a stand-in system bus (a second
# bus daemon, named by DBUS_SYSTEM_BUS_ADDRESS) with python3-dbusmock's logind on it (the Shell
# will not start without a system bus where /run/systemd/seats exists), and a PulseAudio with a
# null output.
gnome_services() {
  cat >>"$state/env" <<EOF
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$state/system_bus PULSE_RUNTIME_PATH=$state/run/pulse
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome DESKTOP_SESSION=gnome GDMSESSION=gnome
EOF
  session_bus
  inside dbus-daemon --session --address="unix:path=$state/system_bus" --fork </dev/null >/dev/null 2>>"$state/bus.log"
  spawn logind /usr/bin/python3 -m dbusmock --system --template logind
  until_inside 50 gdbus introspect --system -d org.freedesktop.login1 -o /org/freedesktop/login1 ||
    { echo "no stand-in logind" >&2; exit 1; }
  spawn pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 --load=module-native-protocol-unix \
    "--load=module-null-sink sink_name=speakers" --load=module-always-sink
}

# until_shell: waits for GNOME Shell to own its name on the session bus.
until_shell() {
  until_inside 300 sh -c 'gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.NameHasOwner org.gnome.Shell | grep -q true' ||
    { echo "GNOME Shell did not start: see $state/shell.log" >&2; exit 1; }
}

# xwayland_display: waits for XWayland's display (the X socket the compositor made beside the
# host's) and adds it and its authority to the session's environment.
xwayland_display() {
  local display auth
  for _ in $(seq 100); do
    display=$(inside sh -c 'ls /tmp/.X11-unix' | sed -n 's/^X//p' | grep -vx "$HOST" | sort -n | head -1)
    [ -n "$display" ] && break
    sleep 0.2
  done
  [ -n "$display" ] || { echo "no XWayland display" >&2; exit 1; }
  auth=$(inside sh -c 'ls -a "$XDG_RUNTIME_DIR"' | grep -m1 -i 'xwaylandauth\|xauth' || true)
  echo "export DISPLAY=:$display" >>"$state/env"
  [ -z "$auth" ] || echo "export XAUTHORITY=$state/run/$auth" >>"$state/env"
}
