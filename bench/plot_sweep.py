"""Draws the reader benchmark's sweep, time per call against file size on
log-log axes, one line per lookup, from Google Benchmark's JSON output.

usage: plot_sweep.py BENCHMARK_JSON OUTPUT_PNG
"""
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

SIZES = {"100B": 100, "1KiB": 1 << 10, "4KiB": 4 << 10, "64KiB": 64 << 10, "1MiB": 1 << 20, "32MiB": 32 << 20}
CONTENDERS = [
    ("floor", "floor: open, read() in 64 KiB blocks, close"),
    ("pkg_get_version", "pkg_get_version"),
    ("fgets_loop", "fgets loop"),
    ("ifstream_getline", "std::ifstream / std::getline"),
    ("inih_ini_parse", "inih ini_parse"),
]
TO_MICROSECONDS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def medians(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    times = {}
    for run in runs:
        if run.get("aggregate_name") == "median":
            name = run["run_name"].split("/repeats:")[0]
            times[name] = run["real_time"] * TO_MICROSECONDS[run["time_unit"]]
    return times


def main():
    source, target = sys.argv[1], sys.argv[2]
    times = medians(source)
    figure, axes = plt.subplots(figsize=(8, 5.5), dpi=110)
    for key, label in CONTENDERS:
        points = [(size, times[f"absent_{name}/{key}"]) for name, size in SIZES.items()
                  if f"absent_{name}/{key}" in times]
        if points:
            axes.plot(*zip(*points), marker="o", label=label, linewidth=2.5 if key == "pkg_get_version" else 1.5)
    axes.set_xscale("log", base=2)
    axes.set_yscale("log")
    axes.set_xticks(list(SIZES.values()), list(SIZES.keys()))
    axes.set_xlabel("file size (the key is absent: every lookup reads the whole file)")
    axes.set_ylabel("time per call, µs (median of 10 repetitions)")
    axes.set_title("Lookup of .Version against file size, all measured in one run")
    axes.grid(True, which="both", alpha=0.3)
    axes.legend()
    figure.tight_layout()
    figure.savefig(target)


if __name__ == "__main__":
    main()
