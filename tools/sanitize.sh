#!/usr/bin/env bash
# Builds Lumeva with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs the whole test suite there, or the soak run of the live app. The
# first report stops the test or the run that made it. Leaks inside the system's libraries (so
# far FFmpeg's) are listed, library by library, in tools/lsan.supp; nothing of ours goes there.
#
#   tools/sanitize.sh [ctest arguments...]         for example: tools/sanitize.sh -R AppSettings
#   tools/sanitize.sh --soak [soak arguments...]   for example: tools/sanitize.sh --soak --minutes 30
#                                                  (tools/soak.sh --asan says the same)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${LUMEVA_SANITIZE_DIR:-"$root/build-sanitize"}
soak=false
if [ "${1:-}" = "--soak" ]; then
  soak=true
  shift
fi

"$root/tools/setup.sh"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
targets=""
if $soak; then
  targets="lumeva lumeva-calendar-reader lumeva-text-reader lumeva-media file_drag_source"
fi
LUMEVA_BUILD_DIR="$build_dir" LUMEVA_BUILD_TYPE=RelWithDebInfo LUMEVA_BUILD_TARGETS="$targets" "$root/tools/build.sh" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
if $soak; then
  # The leak check runs as the app ends: it takes its part of the wait for the app to quit.
  exec /usr/bin/python3 "$root/tools/soak.py" --build "$build_dir" --quit-seconds 4 "$@"
fi
cd "$build_dir"
ctest --parallel "${LUMEVA_TEST_JOBS:-6}" --timeout 300 --output-on-failure "$@"
