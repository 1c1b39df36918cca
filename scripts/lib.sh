# shellcheck shell=sh
# Sourced by the scripts of scripts/, bench/ and tests/ for what several of
# them do: report a failure under the script's name, configure and build a
# tree, install dependencies once a run, read a program's NEEDED entries,
# and run a build's tests, reporting the checks the machine makes
# impossible.  Paths are relative to the checkout's top, except in
# needed_of, fail and die.

# The prefix of the script's messages, and the status fail leaves.
me=$(basename "$0" .sh)
# shellcheck disable=SC2034 # the sourcing script exits with it
status=0

# fail MESSAGE...: reports a failed check and goes on; the script exits
# with $status at its end.
fail() {
    echo "$me: $*" >&2
    # shellcheck disable=SC2034 # the sourcing script exits with it
    status=1
}

# die MESSAGE...: reports a failure and stops.
die() {
    echo "$me: $*" >&2
    exit 1
}

# parse_in_c_locale: tools print their messages untranslated and sort in
# byte order, as the script that parses them expects, whatever the
# machine's locale.
parse_in_c_locale() {
    LC_ALL=C
    export LC_ALL
}

# install_deps build|test: installs the Debian packages that are
# missing (scripts/install-deps.sh), once a run: a script started by another
# that already installed them skips the check.
install_deps() {
    install_deps_set=$1
    # What testing needs includes what building needs.
    case "$install_deps_set: ${PKG_UTILS_DEPS_INSTALLED:-} " in
        build:*" test "* | *" $install_deps_set "*) return 0 ;;
    esac
    scripts/install-deps.sh "$install_deps_set"
    PKG_UTILS_DEPS_INSTALLED="${PKG_UTILS_DEPS_INSTALLED:-} $install_deps_set"
    export PKG_UTILS_DEPS_INSTALLED
}

# configure DIR COMPILERS [CMAKE_ARGUMENT]...: configures the checkout into
# DIR, warnings as errors, with gcc, clang, the armhf toolchain file or the
# machine's default compilers (COMPILERS: gcc, clang, armhf or default).
# The caller's CMAKE_BUILD_TYPE goes through unless an argument sets its own.
configure() {
    configure_dir=$1
    configure_compilers=$2
    shift 2
    case $configure_compilers in
        gcc) set -- -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ "$@" ;;
        clang) set -- -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@" ;;
        armhf) set -- "-DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/arm-linux-gnueabihf.cmake" "$@" ;;
        default) ;;
        *) die "configure: no compilers named '$configure_compilers'" ;;
    esac
    cmake -S . -B "$configure_dir" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
        ${CMAKE_BUILD_TYPE:+"-DCMAKE_BUILD_TYPE=$CMAKE_BUILD_TYPE"} "$@"
}

# compile DIR [TARGET]...: builds the tree configured in DIR, or the
# targets named, all cores busy.
compile() {
    compile_dir=$1
    shift
    [ $# -eq 0 ] || set -- --target "$@"
    cmake --build "$compile_dir" -j "$(nproc)" "$@"
}

# needed_of FILE: the NEEDED entries of an ELF file, one a line, in its order.
needed_of() {
    readelf -dW "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
}

# skipped WHAT...: reports one check the machine makes impossible, and why,
# and adds it to the file that PKG_UTILS_SKIPS names, if any, so that
# scripts/test.sh can list them all at its end.
skipped() {
    echo "skipped: $*"
    if [ -n "${PKG_UTILS_SKIPS:-}" ]; then
        echo "$*" >>"$PKG_UTILS_SKIPS"
    fi
}

# report_ctest_skips LABEL LOG: reports each test that ctest's LOG
# (Testing/Temporary/LastTest.log) shows skipped, with the reason it gave:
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
# cores busy, and reports those skipped; ctest's status.  The tests wait
# on the processes they start about as long as they compute, so twice as
# many run as there are processors, unless ctest_jobs says how many.
run_ctest() {
    run_ctest_label=$1
    run_ctest_dir=$2
    shift 2
    run_ctest_status=0
    ctest --test-dir "$run_ctest_dir" --output-on-failure -j "${ctest_jobs:-$((2 * $(nproc)))}" "$@" ||
        run_ctest_status=$?
    report_ctest_skips "$run_ctest_label" "$run_ctest_dir/Testing/Temporary/LastTest.log"
    return $run_ctest_status
}
