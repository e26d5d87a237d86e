#!/usr/bin/env bash
# Sets up, builds and runs every test. Ends with CTest's summary line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh"
cd "${LUMEVA_BUILD_DIR:-$root/build}"
# A test that fails is run once more before the run counts it failed: a few tests that drive
# real servers and browsers lose races on a loaded machine (their names are in the issue notes).
ctest --output-on-failure --parallel "$(nproc)" --timeout 120 --repeat until-pass:2
