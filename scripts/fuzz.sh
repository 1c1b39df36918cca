#!/bin/sh
# Runs each libFuzzer target for SECONDS (default 60) under AddressSanitizer
# and UndefinedBehaviorSanitizer, all of them side by side, each starting
# from its committed seed corpus.  A crash or a disagreement with the
# target's oracle fails the run; the input is left in build/fuzz/artifacts/
# (see fuzz/regressions/README.md).  At the end, each target's executions
# a second and the coverage it reached.
# usage: scripts/fuzz.sh [SECONDS]
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
parse_in_c_locale
seconds=${1:-60}
install_deps test

build=build/fuzz
parts=$(for corpus in fuzz/corpus/*; do echo "${corpus##*/}"; done)
configure $build clang -DPKG_UTILS_FUZZ=ON -DPKG_UTILS_SANITIZE=address,undefined
# shellcheck disable=SC2046 # one target a part; no part's name holds a blank
compile $build $(for part in $parts; do echo "fuzz_$part"; done)
mkdir -p $build/artifacts
# The escapes are held in the tests' 8-bit codesets too.
PKGINFO_TEST_LOCPATH=$PWD/$build/test-locales
export PKGINFO_TEST_LOCPATH
scripts/test-locales.sh "$PKGINFO_TEST_LOCPATH"
# File inputs reach past the read buffer at least twice: the reader's
# three header bytes, then a file of up to three buffers; check's file alone.
buffer=$(sed -n 's/.*kReadBufferSize = \([0-9]*\);.*/\1/p' pkg_utils/reader.h)
[ -n "$buffer" ] || die "no read buffer size in pkg_utils/reader.h"
# fuzz PART: runs the target fuzz_PART, its log in build/fuzz/fuzz_PART.log;
# its status.
fuzz() {
    case $1 in
        reader) max_len=-max_len=$((3 + 3 * buffer)) ;;
        check) max_len=-max_len=$((3 * buffer)) ;;
        *) max_len="" ;;
    esac
    # New inputs go to a scratch corpus; the committed seeds stay as they are.
    mkdir -p "$build/corpus/$1"
    "$build/fuzz/fuzz_$1" -max_total_time="$seconds" $max_len -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/fuzz_$1-" "$build/corpus/$1" "fuzz/corpus/$1" \
        "fuzz/regressions/$1" >"$build/fuzz_$1.log" 2>&1
}
# Every target at once: each takes one processor.
echo "== $(echo "$parts" | sed 's/^/fuzz_/' | tr '\n' ' ')for ${seconds}s, side by side"
set --
for part in $parts; do
    fuzz "$part" &
    set -- "$@" "$part:$!"
done
failed=""
for job in "$@"; do
    part=${job%%:*}
    if ! wait "${job#*:}"; then
        tail -n 60 "$build/fuzz_$part.log"
        failed="$failed fuzz_$part"
        continue
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz_$part.log")
    coverage=$(sed -n 's/^#[0-9]*.*DONE *cov: \([0-9]*\) ft: \([0-9]*\).*/\1 edges, \2 features/p' "$build/fuzz_$part.log")
    echo "fuzz_$part: $runs runs, $((runs / seconds)) a second, ${coverage:-coverage not printed}"
done
[ -z "$failed" ] || die "$failed failed; the inputs are in $build/artifacts/"
