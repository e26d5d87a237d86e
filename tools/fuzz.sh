#!/usr/bin/env bash
# Fuzzes the parsers of outside input with libFuzzer for a bounded time.
#
#   tools/fuzz.sh [TARGET] [SECONDS]
#
# TARGET is a name from fuzz/corpus/ (settings_file, launch_arguments...) or "all" (the
# default); SECONDS is each target's time (60 by default). Builds a separate tree, build-fuzz/,
# with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer. What a run learns
# stays in build-fuzz/corpus/TARGET; an input that crashes, leaks or times out is copied into
# the target's seed corpus, fuzz/corpus/TARGET/, so the ctest replay keeps checking it.
# LUMEVA_FUZZ_JOBS fuzzes that many targets at once (1 by default); LUMEVA_FUZZ_NO_BUILD=1 fuzzes
# what build-fuzz/ already holds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${LUMEVA_FUZZ_DIR:-"$root/build-fuzz"}
target=${1:-all}
seconds=${2:-60}
jobs=${LUMEVA_FUZZ_JOBS:-1}

"$root/tools/setup.sh"
if [ "$target" = all ]; then
  targets=()
  for folder in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$folder")"); done
else
  [ -d "$root/fuzz/corpus/$target" ] || { echo "no fuzz target named $target" >&2; exit 2; }
  targets=("$target")
fi

if [ -z "${LUMEVA_FUZZ_NO_BUILD:-}" ]; then
  flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  CC=clang-14 CXX=clang++-14 LUMEVA_BUILD_DIR="$build_dir" LUMEVA_BUILD_TARGETS="${targets[*]/#/fuzz_}" \
    "$root/tools/build.sh" -DCMAKE_CXX_COMPILER=clang++-14 -DLUMEVA_FUZZ=ON -DLUMEVA_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
fi

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen

# Fuzzes one target; its log goes to build-fuzz/logs/TARGET.log.
fuzz_one() {
  local name=$1 work="$build_dir/corpus/$1" artifacts="$build_dir/artifacts/$1/" log="$build_dir/logs/$1.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  if [ ! -x "$build_dir/fuzz/fuzz_$name" ]; then
    echo "$name: not built in $build_dir (run without LUMEVA_FUZZ_NO_BUILD to build it)"
    return 1
  fi
  local status=0
  "$build_dir/fuzz/fuzz_$name" "$work" "$root/fuzz/corpus/$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=4096 -artifact_prefix="$artifacts" -print_final_stats=1 >"$log" 2>&1 || status=$?
  local found=0
  for artifact in "$artifacts"*; do
    [ -f "$artifact" ] || continue
    cp "$artifact" "$root/fuzz/corpus/$name/$(basename "$artifact")"
    rm "$artifact"
    found=1
  done
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  if [ "$found" -ne 0 ]; then
    echo "$name: FAILED after $runs runs (see $log; the input is now a seed in fuzz/corpus/$name/)"
    return 1
  fi
  if [ "$status" -ne 0 ]; then
    echo "$name: the fuzzer stopped with status $status and left no input (see $log)"
    return 1
  fi
  echo "$name: $runs runs in $seconds s, nothing found"
}

failed=0
running=0
for name in "${targets[@]}"; do
  fuzz_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
