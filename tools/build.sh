#!/usr/bin/env bash
# Configures and builds Lumeva into build/ with every core. Uses Ninja and ccache when they are
# installed; the cache is keyed on paths relative to the checkout, so another clone of the same
# commit (CI's, for one) reuses what was compiled here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${LUMEVA_BUILD_DIR:-"$root/build"}

configure=(-S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="${LUMEVA_BUILD_TYPE:-RelWithDebInfo}")
if [ ! -f "$build_dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  configure+=(-G Ninja)
fi
if command -v ccache >/dev/null; then
  configure+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
fi
# CMake's output is kept back, so say what the wait is: a first configure looks for every library.
shown_dir=${build_dir#"$root"/}/
if [ -f "$build_dir/CMakeCache.txt" ]; then
  echo "Configuring the build in $shown_dir…"
else
  echo "Configuring the build in $shown_dir (the first time takes up to a minute)…"
fi
cmake "${configure[@]}" "$@" >/dev/null
# LUMEVA_BUILD_TARGETS (space-separated) builds only those targets; LUMEVA_JOBS caps the parallel jobs.
read -r -a targets <<<"${LUMEVA_BUILD_TARGETS:-}"
cmake --build "$build_dir" --parallel "${LUMEVA_JOBS:-$(nproc)}" "${targets[@]/#/--target=}"
