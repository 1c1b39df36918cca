#!/bin/sh
# Runs the test suite under valgrind's memcheck: any invalid access or leak
# fails its test, and any descriptor a test leaves open (one it did not
# inherit) fails the run.  The checks that run other tools (the surfaces,
# the compiler's warning) are left out.  The 64-thread load test is left to
# ThreadSanitizer: valgrind runs threads one at a time.  The stack depth
# test is left out too: it reads a finished thread's stack, which valgrind
# rightly takes for memory no longer in use.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
parse_in_c_locale
install_deps test

# The g++ build, which scripts/test.sh has built and tested by now:
# memcheck runs the same programs, so it needs no build of its own.
build=build/gcc
configure $build gcc \
    "-DMEMORYCHECK_COMMAND_OPTIONS=--error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible --track-fds=yes"
compile $build
rm -f $build/Testing/Temporary/MemoryChecker.*.log $build/Testing/Temporary/LastDynamicAnalysis_*.log
run_ctest valgrind $build -T memcheck \
    -E '^(library_surface|command_surface|command_under_valgrind|cpp_dropped_result_warns|benchmark_smoke|Load\.|StackDepth\.)'

# valgrind lists every descriptor open at exit; those the test opened itself
# carry a backtrace instead of "<inherited from parent>".
leaks=$(awk '
    /Open file descriptor/ { pending = $0; file = FILENAME; next }
    pending != "" { if ($0 !~ /inherited from parent/) print file ": " pending; pending = "" }
' $build/Testing/Temporary/MemoryChecker.*.log)
if [ -n "$leaks" ]; then
    die "descriptors left open:
$leaks"
fi
echo "valgrind: no errors, no leaks, no descriptor left open"
