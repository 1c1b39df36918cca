// The files the benchmarks read, laid out in a temporary directory.
#ifndef PKG_UTILS_BENCH_BENCH_FILES_H
#define PKG_UTILS_BENCH_BENCH_FILES_H

#include "ratio_reporter.h"

#include <string>
#include <vector>

struct BenchFiles {
    std::string small;   // five entry lines, about 100 bytes, .Version on line two
    std::string large;   // 32 MiB of other lines, no .Version
    std::string quarter; // the first 8 MiB of large
};

void register_reader_benchmarks(const BenchFiles &files);
std::vector<Ratio> reader_ratios();

#endif
