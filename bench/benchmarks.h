// The benchmark groups, and the files the reader benchmarks read.
#ifndef PKG_UTILS_BENCH_BENCHMARKS_H
#define PKG_UTILS_BENCH_BENCHMARKS_H

#include "ratio_reporter.h"

#include <string>
#include <vector>

// Repetitions of every benchmark; ratios are taken between their medians.
constexpr int kRepetitions = 10;

struct BenchFiles {
    std::string small;   // five entry lines, about 100 bytes, .Version on line two
    std::string large;   // 32 MiB of other lines, no .Version
    std::string quarter; // the first 8 MiB of large
};

void register_reader_benchmarks(const BenchFiles &files);
std::vector<Ratio> reader_ratios();
void register_locator_benchmarks();
std::vector<Ratio> locator_ratios();

#endif
