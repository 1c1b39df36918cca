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
for part in reader locator; do
    max_len=""
    [ $part = reader ] && max_len=-max_len=$((3 + 3 * buffer))
    echo "== fuzz_$part for ${seconds}s"
    # New inputs go to a scratch corpus; the committed seeds stay as they are.
    mkdir -p "$build/corpus/$part"
    log="$build/fuzz_$part.log"
    if ! "$build/fuzz/fuzz_$part" -max_total_time="$seconds" $max_len -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/fuzz_$part-" "$build/corpus/$part" "fuzz/corpus/$part" \
        "fuzz/regressions/$part" >"$log" 2>&1; then
        tail -n 60 "$log"
        die "fuzz_$part failed; the input is in $build/artifacts/"
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log"
done
