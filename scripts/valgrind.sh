#!/bin/sh
# Runs every test program under valgrind's memcheck, each in as many
# shards of its tests as there are processors (GoogleTest's sharding), the
# shards side by side: any invalid access or leak fails the run, and so
# does any descriptor a program leaves open (one it did not inherit).
# Valgrind's start costs about a second, which the suite's 600 cases, run
# one a process, would pay each.  The 64-thread
# load test is left to ThreadSanitizer: valgrind runs threads one at a
# time.  The stack depth test is left out too: it reads a finished
# thread's stack, which valgrind rightly takes for memory no longer in use.
# The command's own run under memcheck is tests/command/check_valgrind.sh.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
parse_in_c_locale
install_deps test

# The g++ build, which scripts/test.sh has built and tested by now:
# memcheck runs the same programs, so it needs no build of its own.
build=build/gcc
configure $build gcc >/dev/null
compile $build
logs=$build/valgrind
rm -rf "$logs"
mkdir -p "$logs"
# The escapes' replay holds them in the tests' 8-bit codesets too.
PKGINFO_TEST_LOCPATH=$PWD/$logs/test-locales
export PKGINFO_TEST_LOCPATH
scripts/test-locales.sh "$PKGINFO_TEST_LOCPATH" >/dev/null

# The programs, in shards, and the fuzz targets' replays of their corpus,
# as ctest runs them; each line a name, the shards and the shard, the
# program and its arguments.
shards=$(nproc)
{
    find "$build/tests" -type f -perm -u+x -name 'test_*' | sort | while read -r program; do
        shard=0
        while [ "$shard" -lt "$shards" ]; do
            echo "$(basename "$program")-$shard $shards $shard $program --gtest_filter=-Load.*:StackDepth.*"
            shard=$((shard + 1))
        done
    done
    find "$build/tests" -type f -perm -u+x -name '*_consumer*' | sort | while read -r program; do
        echo "$(basename "$program") 1 0 $program"
    done
    for corpus in fuzz/corpus/*; do
        part=${corpus##*/}
        echo "fuzz_$part 1 0 $build/fuzz/fuzz_$part fuzz/corpus/$part fuzz/regressions/$part"
    done
} >"$logs/programs"

echo "== memcheck over $(wc -l <"$logs/programs") programs and shards"
# No gdbserver: a forked child the tests kill (a racing process, a hung
# tester) would leave its pipes in TMPDIR.
# One line: its output, memcheck's log, and a line "STATUS SECONDS NAME".
# shellcheck disable=SC2016 # expanded by the shell xargs starts
xargs -P "$(nproc)" -L 1 sh -c '
    logs=$0 name=$1
    GTEST_TOTAL_SHARDS=$2 GTEST_SHARD_INDEX=$3
    export GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX
    shift 3
    start=$(date +%s)
    status=0
    timeout 900 valgrind --vgdb=no --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible \
        --errors-for-leak-kinds=definite,indirect,possible --track-fds=yes --log-file="$logs/$name.memcheck" \
        "$@" >"$logs/$name.out" 2>&1 || status=$?
    echo "$status $(($(date +%s) - start)) $name" >>"$logs/results"
' "$logs" <"$logs/programs"

while read -r program_status seconds name; do
    case $program_status in
        0) ;;
        99) fail "$name: memcheck found faults:
$(cat "$logs/$name.memcheck")" ;;
        *) fail "$name failed under valgrind (status $program_status, after $seconds s):
$(tail -n 40 "$logs/$name.out")" ;;
    esac
    awk -v program="$name" '
        /^\[ RUN      \] / { test = $4 }
        reason { print program " " test ": " $0; reason = 0 }
        /: Skipped$/ { reason = 1 }' "$logs/$name.out" | while IFS= read -r line; do
        skipped "valgrind: $line"
    done
done <"$logs/results"
[ "$(wc -l <"$logs/results")" -eq "$(wc -l <"$logs/programs")" ] || fail "not every program ran"

# valgrind lists every descriptor open at exit; those the program opened
# itself carry a backtrace instead of "<inherited from parent>".
leaks=$(awk '
    /Open file descriptor/ { pending = $0; file = FILENAME; next }
    pending != "" { if ($0 !~ /inherited from parent/) print file ": " pending; pending = "" }
' "$logs"/*.memcheck)
[ -z "$leaks" ] || fail "descriptors left open:
$leaks"
[ "$status" -ne 0 ] || echo "valgrind: no errors, no leaks, no descriptor left open in $(wc -l <"$logs/results") programs"
exit "$status"
