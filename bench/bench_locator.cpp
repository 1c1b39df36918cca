// The locator against composing the same path with snprintf.
#include "benchmarks.h"
#include "pkg_utils.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The slot runs through 0 to 15 and wraps, so the calls format both one-digit and two-digit slots.
void library(benchmark::State &state)
{
    char path[256];
    int slot = 0;
    for (auto _ : state) {
        pkg_get_pkginfo_path(1, slot, -1, "core", path, sizeof path);
        benchmark::DoNotOptimize(path);
        slot = (slot + 1) & 15;
    }
}

void with_snprintf(benchmark::State &state)
{
    static const char *const names[] = {"rp", "fp", "cc", ""};
    char path[256];
    int slot = 0;
    for (auto _ : state) {
        const int card_type = 1;
        const int subslot = -1;
        // Composes the path the library is asked for above: slot 3 gives
        // /tmp/sw/fp/3/0/core/mount/.pkginfo, the -1 subslot becoming 0.
        std::snprintf(path, sizeof path, "/tmp/sw/%s/%d/%d/%s/mount/.pkginfo", names[card_type], slot,
                      subslot == -1 ? 0 : subslot, "core");
        benchmark::DoNotOptimize(path);
        slot = (slot + 1) & 15;
    }
}

} // namespace

Report register_locator_benchmarks()
{
    benchmark::RegisterBenchmark("path/pkg_get_pkginfo_path", library)

        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("path/snprintf", with_snprintf)->ReportAggregatesOnly(true);
    // Both names must equal the registered ones exactly, or the reporter finds no median and drops
    // the row. The bound of 0.25 asks for a quarter of snprintf's time.
    return {{{"path/pkg_get_pkginfo_path", "path/snprintf", 0.25, ""}}, {}};
}
