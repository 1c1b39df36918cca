// Runs every benchmark of the library and prints their ratios.
#include "benchmarks.h"
#include "fixture_dir.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The exit status of a run the machine leaves no room for.
constexpr int kSkipped = 77;

} // namespace

int main(int argc, char **argv)
{
    // Ten repetitions of every benchmark, ratios taken between their
    // medians, run interleaved in random order, so that a slow spell of the
    // machine does not fall on one side only.  A tenth of a second each
    // gave the same ratios, within the machine's noise, as the default half
    // second, in a quarter of the time.  Flags on the command line still
    // decide.
    std::vector<char *> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=10";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char min_time[] = "--benchmark_min_time=0.1";
    args.insert(args.begin() + 1, {repetitions, interleave, min_time});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    const FixtureDir dir;
    // Files up to 32 MiB, three of them that size: a little over 100 MiB in all.
    const std::string no_room = dir.lacks_room_for(std::uint64_t{110} << 20);
    if (!no_room.empty()) {
        std::printf("skipped: %s\n", no_room.c_str());
        return kSkipped;
    }
    Report report = register_reader_benchmarks(dir);
    const Report locator = register_locator_benchmarks();
    report.ratios.insert(report.ratios.end(), locator.ratios.begin(), locator.ratios.end());
    RatioReporter reporter(report);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.counter_over() ? 1 : 0;
}
