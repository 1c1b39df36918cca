// Runs every benchmark of the library and prints their ratios.
#include "benchmarks.h"
#include "fixture_dir.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <vector>

int main(int argc, char **argv)
{
    // Ten repetitions of every benchmark, ratios taken between their
    // medians, run interleaved in random order, so that a slow spell of the
    // machine does not fall on one side only; flags on the command line
    // still decide.
    std::vector<char *> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=10";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions, interleave});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    const FixtureDir dir;
    Report report = register_reader_benchmarks(dir);
    const Report locator = register_locator_benchmarks();
    report.ratios.insert(report.ratios.end(), locator.ratios.begin(), locator.ratios.end());
    RatioReporter reporter(report);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
