// Console output of Google Benchmark, followed by a table of ratios between
// benchmarks of the same run (median real time of their repetitions).
#ifndef PKG_UTILS_BENCH_RATIO_REPORTER_H
#define PKG_UTILS_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

struct Ratio {
    std::string measured;
    std::string baseline;
    double bound; // the ratio the measured one should stay within; 0 if none
    std::string note;
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

  private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> medians_;
    std::map<std::string, std::map<std::string, double>> counters_;
};

#endif
