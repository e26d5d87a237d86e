#!/usr/bin/env bash
# Configures and builds Lumeva into build/ with every core.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${LUMEVA_BUILD_DIR:-"$root/build"}
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="${LUMEVA_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
