#!/usr/bin/env bash
# Builds Lumeva with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs the whole test suite there. The first report stops the test that
# made it. Leaks inside the system's libraries (so far FFmpeg's) are listed, library by
# library, in tools/lsan.supp; nothing of ours goes there.
#
#   tools/sanitize.sh [ctest arguments...]     for example: tools/sanitize.sh -R AppSettings
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${LUMEVA_SANITIZE_DIR:-"$root/build-sanitize"}

"$root/tools/setup.sh"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
LUMEVA_BUILD_DIR="$build_dir" LUMEVA_BUILD_TYPE=RelWithDebInfo "$root/tools/build.sh" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cd "$build_dir"
ctest --parallel "${LUMEVA_TEST_JOBS:-6}" --timeout 300 --output-on-failure "$@"
