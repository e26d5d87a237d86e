#!/usr/bin/env bash
# Builds the island's screenshot tool and photographs the island in each state on a private
# virtual X display, once floating and once hanging from a simulated notch, then the settings
# window on each of its pages and in its search, then the welcome window, floating and attached;
# the resting island once more under a compositor that draws shadows. Every picture is
# checked against the layout rule ("ok" or "mismatch" per state); the script fails on any
# mismatch. Look at the pictures too: they land in build/screenshots (or the folder given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${LUMEVA_BUILD_DIR:-"$root/build"}
out=${1:-"$build_dir/screenshots"}

"$root/tools/setup.sh"
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="${LUMEVA_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build_dir" --target island_screenshots settings_screenshots onboarding_screenshots --parallel "${LUMEVA_JOBS:-$(nproc)}"
tool="$build_dir/tools/island_screenshots"
settings_tool="$build_dir/tools/settings_screenshots"
mkdir -p "$out"

status=0
# photograph NAME NOTCH: one run of the tool on its own display; NOTCH may be empty.
photograph() {
  echo "== $1"
  local environment=(-u DISPLAY -u WAYLAND_DISPLAY -u LUMEVA_SIMULATED_NOTCH QT_QPA_PLATFORM=xcb)
  if [ -n "$2" ]; then environment+=(LUMEVA_SIMULATED_NOTCH="$2"); fi
  if ! env "${environment[@]}" xvfb-run -a -s "-screen 0 1512x982x24" "$tool" "$out/$1"; then
    status=1
  fi
}
photograph floating ""
photograph attached 200x32
# Under a compositor that draws shadows (xcompmgr -c), the resting island casts no grey box or
# slab of its panel: the desk shows right up to the island's edge.
echo "== composited"
# shellcheck disable=SC2016 # expanded by the inner shell
if ! env -u DISPLAY -u WAYLAND_DISPLAY -u LUMEVA_SIMULATED_NOTCH QT_QPA_PLATFORM=xcb LUMEVA_SCREENSHOT_STATES=compact \
  LUMEVA_SCREENSHOT_COMPOSITED=1 xvfb-run -a -s "-screen 0 1512x982x24" \
  sh -c 'xcompmgr -c & compositor=$!; sleep 1; "$0" "$1"; result=$?; kill "$compositor"; exit "$result"' \
  "$tool" "$out/composited"; then
  status=1
fi
# The settings window: every page, its blocks and its search, the island floating.
echo "== settings"
if ! env -u DISPLAY -u WAYLAND_DISPLAY -u LUMEVA_SIMULATED_NOTCH QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1512x982x24" \
  "$settings_tool" "$out/settings"; then
  status=1
fi
# The welcome window: its steps, beats of the tour, a permission before and after the grant;
# once where the island floats and once hanging from a simulated notch, which its texts name.
for notch in "" 200x32; do
  name=onboarding${notch:+-attached}
  echo "== $name"
  environment=(-u DISPLAY -u WAYLAND_DISPLAY -u LUMEVA_SIMULATED_NOTCH QT_QPA_PLATFORM=xcb)
  if [ -n "$notch" ]; then environment+=(LUMEVA_SIMULATED_NOTCH="$notch"); fi
  if ! env "${environment[@]}" xvfb-run -a -s "-screen 0 1512x982x24" \
    "$build_dir/tools/onboarding_screenshots" "$out/$name"; then
    status=1
  fi
done
echo "pictures in $out"
exit $status
