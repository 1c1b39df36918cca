#!/bin/sh
# Runs the test suite under valgrind's memcheck: any invalid access or leak
# fails its test, and any descriptor a test leaves open (one it did not
# inherit) fails the run.  The checks that run other tools (the surfaces,
# the compiler's warning) are left out.  The 64-thread load test is left to
# ThreadSanitizer: valgrind runs threads one at a time.  The stack depth
# test is left out too: it reads a finished thread's stack, which valgrind
# rightly takes for memory no longer in use.
set -eu
# The tools' messages and order, as parsed here, whatever the machine's locale.
LC_ALL=C
export LC_ALL
cd "$(dirname "$0")/.."
scripts/install-deps.sh
. scripts/skips.sh

build=build/valgrind
cmake -S . -B $build -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    "-DMEMORYCHECK_COMMAND_OPTIONS=--error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible --track-fds=yes"
cmake --build $build -j "$(nproc)"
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
    echo "valgrind: descriptors left open:" >&2
    echo "$leaks" >&2
    exit 1
fi
echo "valgrind: no errors, no leaks, no descriptor left open"
