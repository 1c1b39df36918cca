#!/bin/sh
# Runs the benchmark (build/gcc, built by scripts/test.sh or here) with JSON
# output and draws bench/reader_sweep.png from it: time per call against
# file size, one line per lookup.  Installs python3-matplotlib if missing.
# usage: scripts/plot-bench.sh [BENCHMARK_JSON]  (an existing JSON is drawn as it is)
set -eu
cd "$(dirname "$0")/.."
if ! dpkg-query -W -f='${Status}' python3-matplotlib 2>/dev/null | grep -q 'install ok installed'; then
    as_root=""
    [ "$(id -u)" -eq 0 ] || as_root=sudo
    $as_root apt-get update -q
    DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends python3-matplotlib
fi
json=${1:-}
if [ -z "$json" ]; then
    scripts/install-deps.sh
    cmake -S . -B build/gcc -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
    cmake --build build/gcc -j "$(nproc)" --target pkg_utils_bench
    json=build/bench.json
    build/gcc/bench/pkg_utils_bench --benchmark_out=$json --benchmark_out_format=json
fi
/usr/bin/python3 bench/plot_sweep.py "$json" bench/reader_sweep.png
echo "plot-bench: wrote bench/reader_sweep.png from $json"
