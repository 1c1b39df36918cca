// Console output of Google Benchmark, followed by a table of ratios between
// benchmarks of the same run (median real time of their repetitions) and
// the counters each benchmark reported.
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

// A counter that every benchmark whose name ends in `suffix` must keep at
// or below `bound`: allocations and stack, which are the same on every run,
// so that one over its bound fails the run, where a time over its bound
// (the machine may be busy) is only reported.
struct CounterBound {
    std::string suffix;
    std::string counter;
    double bound;
};

struct Report {
    std::vector<Ratio> ratios;
    std::vector<CounterBound> counter_bounds;
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit RatioReporter(Report report) : report_(std::move(report)) {}
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;
    // Whether a counter was over its bound.
    bool counter_over() const { return counter_over_; }

  private:
    const CounterBound *bound_for(const std::string &name, const std::string &counter) const;

    Report report_;
    std::map<std::string, double> medians_;
    std::map<std::string, std::map<std::string, double>> counters_;
    bool counter_over_ = false;
};

#endif
