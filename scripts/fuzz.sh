#!/bin/sh
# Runs each libFuzzer target for SECONDS (default 60) under AddressSanitizer
# and UndefinedBehaviorSanitizer, starting from the committed seed corpus.
# A crash or a disagreement with the target's model fails the run; the
# input is left in build/fuzz/artifacts/ (see fuzz/regressions/README.md).
# usage: scripts/fuzz.sh [SECONDS]
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
parse_in_c_locale
seconds=${1:-60}
install_deps test

build=build/fuzz
configure $build clang -DPKG_UTILS_FUZZ=ON -DPKG_UTILS_SANITIZE=address,undefined
compile $build fuzz_reader fuzz_locator
mkdir -p $build/artifacts
# Reader inputs reach past the read buffer at least twice: three header
# bytes, then a file of up to three buffers.
buffer=$(sed -n 's/.*kReadBufferSize = \([0-9]*\);.*/\1/p' pkg_utils/reader.h)
[ -n "$buffer" ] || die "no read buffer size in pkg_utils/reader.h"
# fuzz PART: runs the target fuzz_PART, its log in build/fuzz/fuzz_PART.log;
# its status.
fuzz() {
    max_len=""
    [ "$1" = reader ] && max_len=-max_len=$((3 + 3 * buffer))
    # New inputs go to a scratch corpus; the committed seeds stay as they are.
    mkdir -p "$build/corpus/$1"
    "$build/fuzz/fuzz_$1" -max_total_time="$seconds" $max_len -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/fuzz_$1-" "$build/corpus/$1" "fuzz/corpus/$1" \
        "fuzz/regressions/$1" >"$build/fuzz_$1.log" 2>&1
}
# Both targets at once: each takes one processor.
echo "== fuzz_reader and fuzz_locator for ${seconds}s"
fuzz reader &
reader=$!
fuzz locator &
locator=$!
for part in reader locator; do
    if [ $part = reader ]; then pid=$reader; else pid=$locator; fi
    if ! wait "$pid"; then
        tail -n 60 "$build/fuzz_$part.log"
        die "fuzz_$part failed; the input is in $build/artifacts/"
    fi
    echo "fuzz_$part:"
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/fuzz_$part.log"
done
