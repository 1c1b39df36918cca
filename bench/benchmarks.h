// The benchmark groups.
#ifndef PKG_UTILS_BENCH_BENCHMARKS_H
#define PKG_UTILS_BENCH_BENCHMARKS_H

#include "fixture_dir.h"
#include "ratio_reporter.h"

#include <vector>

// Each registers its benchmarks, reading files it writes into `dir`, and
// returns the ratios and bounds to report.
Report register_reader_benchmarks(const FixtureDir &dir);
Report register_locator_benchmarks();

#endif
