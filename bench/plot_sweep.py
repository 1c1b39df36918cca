"""Draws the reader benchmark's sweep as an SVG: time per call against file
size on log-log axes, one line per lookup, from Google Benchmark's JSON
output.  Plain Python, so that every run of bench/figures.sh draws it.

usage: plot_sweep.py BENCHMARK_JSON OUTPUT_SVG
"""
import json
import math
import sys

SIZES = {"100B": 100, "1KiB": 1 << 10, "4KiB": 4 << 10, "64KiB": 64 << 10, "1MiB": 1 << 20, "32MiB": 32 << 20}
CONTENDERS = [
    ("floor", "floor: open, read() in 64 KiB blocks, close", "#777777"),
    ("pkg_get_version", "pkg_get_version", "#d62728"),
    ("fgets_loop", "fgets loop", "#1f77b4"),
    ("ifstream_getline", "std::ifstream / std::getline", "#2ca02c"),
    ("inih_ini_parse", "inih ini_parse", "#9467bd"),
]
TO_MICROSECONDS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
WIDTH, HEIGHT = 800, 520
LEFT, RIGHT, TOP, BOTTOM = 80, 30, 40, 70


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
    lines = []
    for key, label, colour in CONTENDERS:
        points = [(size, times[f"absent_{name}/{key}"]) for name, size in SIZES.items()
                  if f"absent_{name}/{key}" in times]
        if points:
            lines.append((label, colour, key == "pkg_get_version", points))
    if not lines:
        sys.exit("plot_sweep: no sweep in " + source)
    low = math.floor(math.log10(min(t for *_, points in lines for _, t in points)))
    high = math.ceil(math.log10(max(t for *_, points in lines for _, t in points)))
    high = max(high, low + 1)
    first, last = math.log2(min(SIZES.values())), math.log2(max(SIZES.values()))

    def x(size):
        return LEFT + (math.log2(size) - first) / (last - first) * (WIDTH - LEFT - RIGHT)

    def y(time):
        return HEIGHT - BOTTOM - (math.log10(time) - low) / (high - low) * (HEIGHT - TOP - BOTTOM)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
           f'font-family="sans-serif" font-size="12">',
           f'<rect width="{WIDTH}" height="{HEIGHT}" fill="white"/>',
           f'<text x="{WIDTH / 2}" y="22" text-anchor="middle" font-size="14">'
           "Lookup of .Version against file size, all measured in one run</text>"]
    for decade in range(low, high + 1):
        at = y(10 ** decade)
        out.append(f'<line x1="{LEFT}" y1="{at:.1f}" x2="{WIDTH - RIGHT}" y2="{at:.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{LEFT - 8}" y="{at + 4:.1f}" text-anchor="end">{10 ** decade:g}</text>')
    for name, size in SIZES.items():
        at = x(size)
        out.append(f'<line x1="{at:.1f}" y1="{TOP}" x2="{at:.1f}" y2="{HEIGHT - BOTTOM}" stroke="#ddd"/>')
        out.append(f'<text x="{at:.1f}" y="{HEIGHT - BOTTOM + 18}" text-anchor="middle">{name}</text>')
    out.append(f'<text x="{WIDTH / 2}" y="{HEIGHT - 22}" text-anchor="middle">'
               "file size (the key is absent: every lookup reads the whole file)</text>")
    out.append(f'<text x="18" y="{HEIGHT / 2}" text-anchor="middle" transform="rotate(-90 18 {HEIGHT / 2})">'
               "time per call, µs (median of 10 repetitions)</text>")
    for index, (label, colour, bold, points) in enumerate(lines):
        path = " ".join(f"{x(size):.1f},{y(time):.1f}" for size, time in points)
        out.append(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="{3 if bold else 1.5}"/>')
        for size, time in points:
            out.append(f'<circle cx="{x(size):.1f}" cy="{y(time):.1f}" r="3" fill="{colour}"/>')
        at = TOP + 10 + 18 * index
        out.append(f'<line x1="{LEFT + 12}" y1="{at}" x2="{LEFT + 36}" y2="{at}" stroke="{colour}" stroke-width="3"/>')
        out.append(f'<text x="{LEFT + 42}" y="{at + 4}">{label}</text>')
    out.append("</svg>")
    with open(target, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
