/*
 * Gathers results while the benchmarks run and prints the summary tables once they are done.
 * ReportRuns files each benchmark's median time and its counters under its function name, and
 * Finalize pairs the times into ratios and checks the counters with bound_for. Ratios therefore
 * find their figures only if their names match the registered ones exactly. counter_over() has its
 * answer only after Finalize, the one place that sets the flag.
 */
#include "ratio_reporter.h"

#include <cstdio>

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        // A single repetition yields no aggregates, so its plain run is taken as the median. With
        // ten, the runs carry repetitions 10 and are passed over, as are the mean and deviation,
        // leaving only "median".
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

const CounterBound *RatioReporter::bound_for(const std::string &name, const std::string &counter) const
{
    for (const CounterBound &bound : report_.counter_bounds) {
        const std::string &suffix = bound.suffix;
        // The size test comes first because the subtraction below would wrap for a name shorter
        // than the suffix.
        if (bound.counter == counter && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return &bound;
        }
    }
    return nullptr;
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::FILE *out = stdout;
    std::fprintf(out, "\nRatios of median real times, measured side by side in this run:\n");
    for (const Ratio &ratio : report_.ratios) {
        const auto measured = medians_.find(ratio.measured);
        const auto baseline = medians_.find(ratio.baseline);
        if (measured == medians_.end() || baseline == medians_.end() || baseline->second <= 0) {
            continue; // filtered out of this run
        }
        const double value = measured->second / baseline->second;
        std::fprintf(out, "  %-42s / %-38s %7.3fx  (%.0f / %.0f ns)", ratio.measured.c_str(), ratio.baseline.c_str(),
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
        if (!heading) {
            std::fprintf(out, "\nPer call:\n");
            heading = true;
        }
        std::fprintf(out, "  %-42s", name.c_str());
        for (const auto &[counter, value] : counters) {
            std::fprintf(out, "  %s %.0f", counter.c_str(), value);
            if (const CounterBound *bound = bound_for(name, counter)) {
                std::fprintf(out, " (bound %.0f: %s)", bound->bound, value <= bound->bound ? "within" : "OVER");
                // The flag stays set once any counter exceeds its bound; a value equal to the
                // bound passes.
                counter_over_ = counter_over_ || value > bound->bound;
            }
        }
        std::fprintf(out, "\n");
    }
}
