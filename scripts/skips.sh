# Sourced by the scripts that run checks: reports a check the machine makes
# impossible as a "skipped: ..." line, and adds it to the file that
# PKG_UTILS_SKIPS names, if any, so that scripts/test.sh can list them all
# at its end.

# skipped WHAT...: reports one skipped check and why.
skipped() {
    echo "skipped: $*"
    if [ -n "${PKG_UTILS_SKIPS:-}" ]; then
        echo "$*" >>"$PKG_UTILS_SKIPS"
    fi
}

# report_ctest_skips LABEL LOG: reports each test that ctest's LOG
# (Testing/Temporary/LastTest*.log) shows skipped, with the reason it gave:
# the line after GoogleTest's "Skipped", or a program's own "skipped: ..."
# line.
report_ctest_skips() {
    awk '
        /^[0-9]+\/[0-9]+ Test: / { test = $3; reason_next = 0; next }
        reason_next { print test ": " $0; reason_next = 0; next }
        /: Skipped$/ { reason_next = 1 }
        /^skipped: / { print test ": " substr($0, 10) }
    ' "$2" | sort -u | while IFS= read -r line; do
        skipped "$1: $line"
    done
}

# run_ctest LABEL DIR [ARGUMENT]...: runs the tests of the build in DIR, all
# cores busy, and reports those skipped; ctest's status.
run_ctest() {
    run_ctest_label=$1
    run_ctest_dir=$2
    shift 2
    run_ctest_status=0
    ctest --test-dir "$run_ctest_dir" --output-on-failure -j "$(nproc)" "$@" || run_ctest_status=$?
    # A memory check (-T memcheck) logs apart from a plain run.
    run_ctest_log=$(ls -t "$run_ctest_dir"/Testing/Temporary/LastTest.log \
        "$run_ctest_dir"/Testing/Temporary/LastDynamicAnalysis_*.log 2>/dev/null | head -n 1)
    report_ctest_skips "$run_ctest_label" "$run_ctest_log"
    return $run_ctest_status
}
