#!/usr/bin/env bash
# A seeded soak run of the live app: the real program on a private X server among stand-ins for
# the desktop's services and other programs, driven at random from a seed (tools/soak.py tells
# what it does and checks). Builds what it runs first.
#
#   tools/soak.sh [--seed N] [--runs R] [--minutes M] [--asan] [--keep] [--verbose]
#
# Without --runs or --minutes, one run. Runs use the seeds N, N+1, ...; a failing run prints
# its seed, and `tools/soak.sh --seed SEED --runs 1` repeats it. --asan runs the build of
# tools/sanitize.sh instead, under AddressSanitizer and UndefinedBehaviorSanitizer.
# LUMEVA_BUILD_DIR (build/) names another build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

asan=false
arguments=()
for argument in "$@"; do
  if [ "$argument" = "--asan" ]; then
    asan=true
  else
    arguments+=("$argument")
  fi
done
if $asan; then
  exec "$root/tools/sanitize.sh" --soak "${arguments[@]}"
fi

build_dir=${LUMEVA_BUILD_DIR:-"$root/build"}
"$root/tools/setup.sh"
LUMEVA_BUILD_DIR="$build_dir" \
  LUMEVA_BUILD_TARGETS="lumeva lumeva-calendar-reader lumeva-text-reader lumeva-media file_drag_source" "$root/tools/build.sh"
exec /usr/bin/python3 "$root/tools/soak.py" --build "$build_dir" "${arguments[@]}"
