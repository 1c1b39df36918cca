#!/bin/sh
# Runs each libFuzzer target for SECONDS (default 60) under AddressSanitizer
# and UndefinedBehaviorSanitizer, starting from the committed seed corpus.
# A crash or a disagreement with the target's model fails the run; the
# input is left in build/fuzz/artifacts/ (see fuzz/regressions/README.md).
# usage: scripts/fuzz.sh [SECONDS]
set -eu
# The tools' messages and order, as parsed here, whatever the machine's locale.
LC_ALL=C
export LC_ALL
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh

build=build/fuzz
cmake -S . -B $build -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPKG_UTILS_FUZZ=ON \
    -DPKG_UTILS_SANITIZE=address,undefined -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build $build -j "$(nproc)" --target fuzz_reader fuzz_locator
mkdir -p $build/artifacts
# Reader inputs reach past the read buffer at least twice: three header
# bytes, then a file of up to three buffers.
buffer=$(sed -n 's/.*kReadBufferSize = \([0-9]*\);.*/\1/p' pkg_utils/pkginfo_value.h)
[ -n "$buffer" ] || { echo "fuzz: no read buffer size in pkg_utils/pkginfo_value.h" >&2; exit 1; }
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
        echo "fuzz_$part failed; the input is in $build/artifacts/" >&2
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log"
done
