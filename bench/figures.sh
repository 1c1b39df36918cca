#!/bin/sh
# Measures what the library and the command cost and writes every figure to
# one Markdown file (default docs/figures.md), headed by the machine, the
# date and the command that wrote it:
#  - the library's lookups, timed side by side with Google Benchmark
#    (build/gcc's pkg_utils_bench): their ratios, and each lookup's
#    allocations and stack per call, natively and, from a short run under
#    qemu-arm whose times are no figures, on armhf;
#  - the command as whole processes (bench/pkginfo_cost.sh);
#  - the stripped armhf sizes and NEEDED entries of the library and the
#    command;
#  - the plot of the library's lookups against file size, from the same
#    run, as an SVG beside the output (docs/figures-sweep.svg).
# Fails where the benchmark finds a deterministic bound exceeded (an
# allocation, the stack); a timing bound over is only marked OVER, as the
# machines are noisy.  Expects build/gcc and build/armhf, as scripts/test.sh
# builds them.
# usage: bench/figures.sh [OUTPUT]
set -eu
invoked="bench/figures.sh${1:+ $1}"
output=$(realpath -m "${1:-docs/figures.md}")
plot=${output%.md}-sweep.svg
cd "$(dirname "$0")/.."
. scripts/lib.sh
parse_in_c_locale
bench=build/gcc/bench/pkg_utils_bench
arm_bench=build/armhf/bench/pkg_utils_bench
for program in "$bench" "$arm_bench"; do
    [ -x "$program" ] || die "build build/gcc and build/armhf first (scripts/test.sh)"
done
work=build/figures
rm -rf "$work"
mkdir -p "$work"

echo "== the library's lookups, timed"
"$bench" --benchmark_out="$work/bench.json" --benchmark_out_format=json >"$work/bench.txt" ||
    { cat "$work/bench.txt"; die "the benchmark failed, or found a bound exceeded"; }
echo "== the library's lookups on armhf, under qemu-arm, for what they allocate and the stack they take"
qemu-arm "$arm_bench" --benchmark_min_time=0.001 --benchmark_repetitions=1 >"$work/bench-armhf.txt" ||
    { cat "$work/bench-armhf.txt"; die "the armhf benchmark failed, or found a bound exceeded"; }
echo "== the command, timed as whole processes"
bench/pkginfo_cost.sh >"$work/cost.txt" || { cat "$work/cost.txt"; die "bench/pkginfo_cost.sh failed"; }

# stripped_armhf FILE: the size and NEEDED entries of FILE, stripped.
stripped_armhf() {
    arm-linux-gnueabihf-strip -o "$work/stripped" "$1"
    echo "$(wc -c <"$work/stripped") bytes stripped; NEEDED: $(needed_of "$1" | tr '\n' ' ')"
}
# section FILE FIRST_LINE: FILE's lines from the one that begins FIRST_LINE
# to the next blank one.
section() { awk -v first="$2" 'index($0, first) == 1 { on = 1 } on && $0 == "" { exit } on' "$1"; }

python3 bench/plot_sweep.py "$work/bench.json" "$plot"

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
# The commit measured, and whether the tree differed from it in more than
# what this script writes.
commit=$(git -c safe.directory="$PWD" rev-parse --short HEAD 2>/dev/null || echo "no commit")
if [ "$commit" != "no commit" ] &&
    ! git -c safe.directory="$PWD" diff --quiet HEAD -- . ":(exclude)$output" ":(exclude)$plot"; then
    commit="$commit-dirty"
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' build/gcc/CMakeCache.txt)
{
    echo "# Measured figures"
    echo
    echo "Written by \`$invoked\` on $(date -u '+%Y-%m-%d %H:%M UTC'), of commit $commit; do not edit, run it"
    echo "again. Machine: ${cpu:-unknown CPU}, $(nproc) CPUs for the run, $(uname -sr), build type ${build_type:-none}"
    echo "(the caller's). Ratios are of median times, the two sides of each measured in the same run."
    echo
    echo "## The library's lookups (\`build/gcc/bench/pkg_utils_bench\`)"
    echo
    echo '```text'
    section "$work/bench.txt" "Ratios of median"
    echo
    section "$work/bench.txt" "Per call:"
    echo '```'
    echo
    echo "![Time per call against file size, one line per lookup]($(basename "$plot"))"
    echo
    echo "On armhf, under qemu-arm (what a call allocates and the stack it takes; no times):"
    echo
    echo '```text'
    section "$work/bench-armhf.txt" "Per call:" | grep -E '^Per call|pkg_get_version|floor'
    echo '```'
    echo
    echo "## The command (\`bench/pkginfo_cost.sh\`)"
    echo
    echo '```text'
    cat "$work/cost.txt"
    echo '```'
    echo
    echo "## Sizes on armhf"
    echo
    echo "- library \`libpkg_utils.so\`: $(stripped_armhf build/armhf/pkg_utils/libpkg_utils.so)"
    echo "- command \`pkginfo\`: $(stripped_armhf build/armhf/pkginfo/pkginfo)"
} >"$output"
echo "figures: wrote $output"
if grep -q 'OVER)' "$output"; then
    echo "figures: timing bounds over on this machine, which fail nothing:"
    grep 'OVER)' "$output" | sed 's/^ */  /'
fi
