#!/bin/sh
# Builds with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# (every report fatal) and runs the whole test suite, then the same under
# ThreadSanitizer.  The checks of the library's surface and of allocation
# counts are left out there: sanitizer runtimes bring their own dependencies
# and their own malloc.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
. scripts/skips.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 TSAN_OPTIONS=halt_on_error=1

for build in asan tsan; do
    case $build in
        asan) sanitizers=address,undefined ;;
        tsan) sanitizers=thread ;;
    esac
    echo "== $build ($sanitizers)"
    cmake -S . -B "build/$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DPKG_UTILS_SANITIZE=$sanitizers -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    cmake --build "build/$build" -j "$(nproc)"
    run_ctest "$build" "build/$build"
done
