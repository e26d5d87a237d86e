#!/usr/bin/env bash
# Runs COMMAND inside a desktop session's namespace, with the session's environment.
# usage: in.sh STATE COMMAND [ARGUMENTS...]
set -u
state=$(readlink -f "$1")
shift
hold=$(cat "$state/hold" 2>/dev/null)
# The holder's PID may have been taken by another process once the session ended.
if [ -z "$hold" ] || [ "$(readlink "/proc/$hold/ns/mnt" 2>/dev/null)" != "$(cat "$state/ns" 2>/dev/null)" ]; then
  echo "in.sh: the session in $state has ended" >&2
  exit 1
fi
# In the caller's folder, where the session sees it.
exec nsenter --target "$hold" --mount --net -- env -i PATH="$PATH" TERM=dumb \
  bash -c '. "$1/env"; cd "$2" 2>/dev/null || cd /; shift 2; exec "$@"' in "$state" "$PWD" "$@"
