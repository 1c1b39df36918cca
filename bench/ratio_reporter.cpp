#include "ratio_reporter.h"

#include <cstdio>

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (run.error_occurred || !(single || run.aggregate_name == "median")) {
            continue;
        }
        const std::string name = run.run_name.function_name;
        medians_[name] = run.GetAdjustedRealTime();
        for (const auto &[counter, value] : run.counters) {
            counters_[name][counter] = value;
        }
    }
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::FILE *out = stdout;
    std::fprintf(out, "\nRatios of median real times, measured side by side in this run:\n");
    for (const Ratio &ratio : ratios_) {
        const auto measured = medians_.find(ratio.measured);
        const auto baseline = medians_.find(ratio.baseline);
        if (measured == medians_.end() || baseline == medians_.end() || baseline->second <= 0) {
            continue; // filtered out of this run
        }
        const double value = measured->second / baseline->second;
        std::fprintf(out, "  %-36s / %-36s %6.3fx  (%.0f / %.0f ns)", ratio.measured.c_str(), ratio.baseline.c_str(),
                     value, measured->second, baseline->second);
        if (ratio.bound > 0) {
            std::fprintf(out, "  (bound %.2fx: %s)", ratio.bound, value <= ratio.bound ? "within" : "OVER");
        }
        if (!ratio.note.empty()) {
            std::fprintf(out, "  %s", ratio.note.c_str());
        }
        std::fprintf(out, "\n");
    }
    bool heading = false;
    for (const auto &[name, counters] : counters_) {
        for (const auto &[counter, value] : counters) {
            if (!heading) {
                std::fprintf(out, "\nCounters per call:\n");
                heading = true;
            }
            std::fprintf(out, "  %-36s %-22s %12.0f\n", name.c_str(), counter.c_str(), value);
        }
    }
}
