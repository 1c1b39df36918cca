#!/bin/sh
# Draws bench/reader_sweep.png, time per call against file size, one line
# per lookup, from the benchmark's JSON output: by default the one
# bench/figures.sh leaves in build/figures/bench.json.  Installs
# python3-matplotlib if missing.
# usage: scripts/plot-bench.sh [BENCHMARK_JSON]
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
install_deps plot
json=${1:-build/figures/bench.json}
[ -f "$json" ] || die "no $json: run bench/figures.sh first"
/usr/bin/python3 bench/plot_sweep.py "$json" bench/reader_sweep.png
echo "$me: wrote bench/reader_sweep.png from $json"
