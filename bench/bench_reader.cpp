// The readers against the cheapest way to look at the same file and against
// plain stdio and iostream lookups, on a small and on a 32 MiB file.
#include "alloc_tally.h"
#include "benchmarks.h"
#include "pkg_utils.h"

#include <benchmark/benchmark.h>
#include <bsd/string.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The floor: the least any lookup of a small file must do.
void floor_open_read_close(benchmark::State &state, const std::string &path)
{
    char buffer[4096];
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(read(fd, buffer, sizeof buffer));
        close(fd);
    }
}

// The floor for a long file: plain reads of it in 64 KiB blocks.
void floor_read_blocks(benchmark::State &state, const std::string &path)
{
    std::string block(std::size_t{64} * 1024, '\0');
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        while (read(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
    }
}

// Trims value in place the way the readers do and copies it out.
void copy_trimmed(char *text, char *value, std::size_t size)
{
    while (std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    std::size_t length = std::strlen(text);
    while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1]))) {
        text[--length] = '\0';
    }
    strlcpy(value, text, size);
}

int fgets_lookup(const char *path, const char *key, char *value, std::size_t size)
{
    value[0] = '\0';
    std::FILE *file = std::fopen(path, "re");
    if (file == nullptr) {
        return errno;
    }
    const std::size_t key_length = std::strlen(key);
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, key, key_length) == 0 && line[key_length] == ':') {
            copy_trimmed(line + key_length + 1, value, size);
            std::fclose(file);
            return 0;
        }
    }
    std::fclose(file);
    return ENOENT;
}

int getline_lookup(const char *path, const std::string &key, char *value, std::size_t size)
{
    value[0] = '\0';
    std::ifstream in(path);
    if (!in) {
        return ENOENT;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':') {
            copy_trimmed(&line[key.size() + 1], value, size);
            return 0;
        }
    }
    return ENOENT;
}

int fgets_version(const char *path, char *value, std::size_t size)
{
    return fgets_lookup(path, ".Version", value, size);
}

int getline_version(const char *path, char *value, std::size_t size)
{
    return getline_lookup(path, ".Version", value, size);
}

using Lookup = int (*)(const char *path, char *value, std::size_t size);

// Times `lookup` of the version in `path`, then counts what one lookup
// allocates.
void time_lookup(benchmark::State &state, Lookup lookup, const std::string &path, int expected)
{
    char value[256];
    for (auto _ : state) {
        if (lookup(path.c_str(), value, sizeof value) != expected) {
            state.SkipWithError("unexpected result");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    alloc_tally_start();
    lookup(path.c_str(), value, sizeof value);
    const AllocTally tally = alloc_tally_stop();
    state.counters["allocations"] = tally.allocations;
    state.counters["largest_allocation_B"] = static_cast<double>(tally.largest);
}

} // namespace

void register_reader_benchmarks(const BenchFiles &files)
{
    const auto add = [](const char *name, Lookup lookup, const std::string &path, int expected) {
        benchmark::RegisterBenchmark(
            name, [lookup, path, expected](benchmark::State &s) { time_lookup(s, lookup, path, expected); })
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true);
    };
    const auto add_floor = [](const char *name, void (*fn)(benchmark::State &, const std::string &),
                              const std::string &path) {
        benchmark::RegisterBenchmark(name, [fn, path](benchmark::State &s) { fn(s, path); })
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true);
    };
    add_floor("small/floor_open_read_close", floor_open_read_close, files.small);
    add("small/pkg_get_version", pkg_get_version, files.small, 0);
    add("small/fgets_loop", fgets_version, files.small, 0);
    add("small/ifstream_getline", getline_version, files.small, 0);

    add_floor("large_32MiB/floor_read_64KiB_blocks", floor_read_blocks, files.large);
    add("large_32MiB/pkg_get_version", pkg_get_version, files.large, ENOENT);
    add("large_32MiB/fgets_loop", fgets_version, files.large, ENOENT);
    add_floor("large_8MiB/floor_read_64KiB_blocks", floor_read_blocks, files.quarter);
    add("large_8MiB/pkg_get_version", pkg_get_version, files.quarter, ENOENT);
}

std::vector<Ratio> reader_ratios()
{
    return {
        {"small/pkg_get_version", "small/floor_open_read_close", 1.15, ""},
        {"small/fgets_loop", "small/floor_open_read_close", 0, ""},
        {"small/ifstream_getline", "small/floor_open_read_close", 0, ""},
        {"large_32MiB/pkg_get_version", "large_32MiB/floor_read_64KiB_blocks", 4.0, ""},
        {"large_32MiB/fgets_loop", "large_32MiB/floor_read_64KiB_blocks", 0, ""},
        {"large_8MiB/pkg_get_version", "large_8MiB/floor_read_64KiB_blocks", 0, ""},
        {"large_32MiB/pkg_get_version", "large_8MiB/pkg_get_version", 0, "4x is linear"},
        {"large_32MiB/floor_read_64KiB_blocks", "large_8MiB/floor_read_64KiB_blocks", 0, "the floor's own growth"},
    };
}
