#!/bin/sh
# Builds with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# (every report fatal) and runs the whole test suite, then the same under
# ThreadSanitizer.  The checks of the library's surface and of allocation
# counts are left out there: sanitizer runtimes bring their own dependencies
# and their own malloc.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
install_deps test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 TSAN_OPTIONS=halt_on_error=1

for build in asan tsan; do
    case $build in
        asan) sanitizers=address,undefined ;;
        tsan) sanitizers=thread ;;
    esac
    echo "== $build ($sanitizers)"
    configure "build/$build" clang "-DPKG_UTILS_SANITIZE=$sanitizers"
    compile "build/$build"
    run_ctest "$build" "build/$build"
done
