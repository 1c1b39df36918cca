// Runs every benchmark of the library and prints their ratios.
#include "benchmarks.h"
#include "fixture_dir.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

std::string description_lines(std::size_t bytes)
{
    const std::string line = "Description: a line of the kind package files carry, 64 bytes.\n";
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes) {
        text += line;
    }
    text.resize(bytes);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // Repetitions of the benchmarks compared run interleaved in random order,
    // so that a slow spell of the machine does not fall on one side only;
    // a flag on the command line still decides.
    std::vector<char *> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    const FixtureDir dir;
    BenchFiles files;
    files.small = dir.write(".pkginfo", "Name: core\n.Version: 4.2.1-r7\n.CardTypes: fp cc rp\n"
                                        "Description: core services\nMaintainer: platform\n");
    files.large = dir.write("large", description_lines(32u << 20));
    files.quarter = dir.write("quarter", description_lines(8u << 20));
    register_reader_benchmarks(files);
    register_locator_benchmarks();

    std::vector<Ratio> ratios = reader_ratios();
    const std::vector<Ratio> locator = locator_ratios();
    ratios.insert(ratios.end(), locator.begin(), locator.end());
    RatioReporter reporter(ratios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
