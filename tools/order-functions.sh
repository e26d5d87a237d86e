#!/usr/bin/env bash
# Records which of the program's functions a start and a resting island run, with every service
# on, and writes Halvern/app/first-run.ld, which the release link uses to lay them out together
# at the front of the program's code. Code scattered across the program keeps most of its pages
# resident (the kernel maps a page's neighbours with it); gathered, the rest stays on disk until
# something needs it. Run it again when much of the start has changed: a function it does not
# name (new, renamed) still links, only among the rest.
#
#   tools/order-functions.sh
#
# It builds a recording program in build-record/ (LUMEVA_RECORD_FUNCTIONS=ON: every function
# notes its first run) and the release tree that tools/measure.sh measures, starts the recording
# program once as tools/measure.sh does (a private display, bus, sound server, player, calendar,
# every service on) and lets it rest; it takes about twenty minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
record_dir=${LUMEVA_RECORD_BUILD_DIR:-"$root/build-record"}
release_dir=${LUMEVA_RELEASE_BUILD_DIR:-"$root/build-release"}
order="$root/Halvern/app/first-run.ld"

"$root/tools/setup.sh"
echo "building the recording program in $record_dir ..." >&2
LUMEVA_BUILD_DIR="$record_dir" LUMEVA_BUILD_TYPE=Release LUMEVA_BUILD_TARGETS=lumeva "$root/tools/build.sh" \
  -DLUMEVA_BUILD_TESTS=OFF -DLUMEVA_RECORD_FUNCTIONS=ON >/dev/null
echo "building the release tree in $release_dir ..." >&2
LUMEVA_BUILD_DIR="$release_dir" LUMEVA_BUILD_TYPE=Release "$root/tools/build.sh" \
  -DLUMEVA_BUILD_TESTS=OFF -DLUMEVA_BUILD_BENCHMARKS=ON >/dev/null

offsets=$(mktemp)
trap 'rm -f "$offsets"' EXIT
# The settling takes 20 s and the rest is watched for 40 s: the record is written in between.
rm -f "$offsets"
LUMEVA_RECORD_FUNCTIONS_TO="$offsets" LUMEVA_RECORD_SECONDS=40 LUMEVA_MEASURE_REST_ONLY=1 LUMEVA_MEASURE_NO_BUILD=1 \
  LUMEVA_RELEASE_BUILD_DIR="$record_dir" "$root/tools/measure.sh"
if [ ! -s "$offsets" ]; then
  echo "the recording program wrote no record: $order is left as it was" >&2
  exit 1
fi
python3 "$root/tools/functionorder/make-order.py" "$record_dir/Halvern/lumeva" "$offsets" \
  "$release_dir/Halvern/lumeva" >"$order.new"
mv "$order.new" "$order"
echo "$(grep -c '^    \*(' "$order") functions ordered in ${order#"$root"/}" >&2
