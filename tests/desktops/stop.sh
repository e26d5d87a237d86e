#!/usr/bin/env bash
# Ends a desktop session: every process in its namespace (the desktop, the services it started,
# the apps run in it), asked first and forced after two seconds, then the namespace's holder.
# usage: stop.sh STATE
set -u
state=$1
ns=$(cat "$state/ns" 2>/dev/null) || exit 0
hold=$(cat "$state/hold" 2>/dev/null) || exit 0
# The holder keeps the namespace, and so its number, from being reused while the others end:
# once it is gone, that number may name another session's.
held() { [ "$(readlink "/proc/$hold/ns/mnt" 2>/dev/null)" = "$ns" ]; }
others() {
  held || return
  # shellcheck disable=SC2012 # one listing of every process's namespace, read as ls prints it
  ls -l /proc/[0-9]*/ns/mnt 2>/dev/null |
    awk -v ns="$ns" -v hold="$hold" '$NF == ns { split($(NF - 2), path, "/"); if (path[3] != hold) print path[3] }'
}
for signal in TERM KILL; do
  mapfile -t pids < <(others)
  [ ${#pids[@]} -gt 0 ] && kill -s "$signal" "${pids[@]}" 2>/dev/null
  for _ in $(seq 20); do
    [ -z "$(others)" ] && break 2
    sleep 0.1
  done
done
held && kill "$hold"
exit 0
