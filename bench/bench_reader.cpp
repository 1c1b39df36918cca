// The readers against the least any lookup must do and against the lookups
// a caller might write instead, over files from 100 bytes to 32 MiB.
#include "alloc_tally.h"
#include "benchmarks.h"
#include "pkg_utils.h"
#include "reader.h"
#include "stack_depth.h"

#include <benchmark/benchmark.h>
#include <bsd/string.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ini.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Lookup = int (*)(const char *path, char *value, std::size_t size);

// Eight characters and a terminator: sizeof kKey - 1 is 8, the index of the colon in a matching
// line, and sizeof kKey is 9, the index just after it.
constexpr char kKey[] = ".Version";

// The floor: open, plain reads in 64 KiB blocks, close.  A lookup that
// finds its entry in the first block reads only that one.
int read_blocks(const char *path, bool to_the_end)
{
    // Static, so that the 64 KiB do not count towards the stack depth measured for the floor.
    static char block[64 * 1024];
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    ssize_t got = 0;
    // The body runs at least once, which is all the first-block floor needs. Reading to the end
    // goes on until read returns 0 or fails.
    do {
        got = read(fd, block, sizeof block);
    } while (to_the_end && got > 0);
    close(fd);
    // The result follows from the flag, not from the bytes read, so that it equals the code
    // time_lookup expects: 0 for the file that has the entry, ENOENT for those without.
    return to_the_end ? ENOENT : 0;
}

int floor_to_the_end(const char *path, char * /*value*/, std::size_t /*size*/)
{
    return read_blocks(path, true);
}

int floor_first_block(const char *path, char * /*value*/, std::size_t /*size*/)
{
    return read_blocks(path, false);
}

// Trims text in place the way the readers do and copies it out.
void copy_trimmed(char *text, char *value, std::size_t size)
{
    // The cast matters: isspace is undefined for negative values other than EOF, which a plain
    // char above 0x7f can become.
    while (std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    std::size_t length = std::strlen(text);
    // Text of nothing but spaces is already empty here, and the length check keeps the index from
    // going below zero. " 4.2.1-r7\n" ends as "4.2.1-r7".
    while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1]))) {
        text[--length] = '\0';
    }
    strlcpy(value, text, size);
}

int fgets_loop(const char *path, char *value, std::size_t size)
{
    // Leaves an empty string on every failing path, so size must be at least 1.
    value[0] = '\0';
    std::FILE *file = std::fopen(path, "re");
    if (file == nullptr) {
        return errno;
    }
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        // The colon is looked at only after eight characters matched, so index 8 is at worst the
        // line's terminator. A longer key such as ".VersionX:" fails on it.
        if (std::strncmp(line, kKey, sizeof kKey - 1) == 0 && line[sizeof kKey - 1] == ':') {
            copy_trimmed(line + sizeof kKey, value, size);
            std::fclose(file);
            return 0;
        }
    }
    std::fclose(file);
    return ENOENT;
}

int ifstream_getline(const char *path, char *value, std::size_t size)
{
    value[0] = '\0';
    std::ifstream in(path);
    if (!in) {
        return ENOENT;
    }
    const std::string key = kKey;
    std::string line;
    while (std::getline(in, line)) {
        // compare clamps to the length of a short line, and the size check comes before the colon
        // is indexed. With nothing after the colon, the address passed on is that of the string's
        // terminator, an empty value.
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':') {
            copy_trimmed(&line[key.size() + 1], value, size);
            return 0;
        }
    }
    return ENOENT;
}

// Carries the caller's buffer through the untyped user pointer of ini_parse and brings back
// whether the key was met.
struct IniTarget {
    char *value;
    std::size_t size;
    bool found;
};

// Called by ini_parse for each entry: 1 asks for the next one, 0 reports an error, which ends the
// parse once ini_stop_on_first_error is set. The section is ignored.
int ini_take_key(void *user, const char * /*section*/, const char *name, const char *value)
{
    auto &target = *static_cast<IniTarget *>(user);
    if (std::strcmp(name, kKey) != 0) {
        return 1;
    }
    strlcpy(target.value, value, target.size);
    target.found = true;
    return 0; // stops the parse
}

int inih_ini_parse(const char *path, char *value, std::size_t size)
{
    value[0] = '\0';
    IniTarget target{value, size, false};
    // Stopping at the key makes ini_parse return a positive line number, so a positive result
    // alone is no failure and found decides. A negative one means that the file could not be read.
    return ini_parse(path, ini_take_key, &target) < 0 ? ENOENT : target.found ? 0 : ENOENT;
}

// Times `lookup` on `path`, then reports what one call allocates and how
// deep into the stack it reaches.
void time_lookup(benchmark::State &state, Lookup lookup, const std::string &path, int expected)
{
    char value[256];
    for (auto _ : state) {
        if (lookup(path.c_str(), value, sizeof value) != expected) {
            state.SkipWithError("unexpected result");
            // The loop has to be left by hand after SkipWithError, which only marks the run as
            // failed.
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    // Allocations are counted over one further call, outside the timed loop, so that the counting
    // adds nothing to the measured time.
    alloc_tally_start();
    lookup(path.c_str(), value, sizeof value);
    const AllocTally tally = alloc_tally_stop();
    state.counters["allocations"] = tally.allocations;
    state.counters["allocated_B"] = static_cast<double>(tally.bytes);
    state.counters["peak_stack_B"] = static_cast<double>(peak_stack_of_read(lookup, path.c_str()));
}

// `bytes` of lines of `line_length` bytes, none of them an entry.
std::string description_lines(std::size_t bytes, std::size_t line_length = 64)
{
    std::string line = "Description: a line of the kind package files carry";
    line.resize(line_length - 1, '.');
    line += '\n';
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes) {
        text += line;
    }
    text.resize(bytes);
    return text;
}

} // namespace

Report register_reader_benchmarks(const FixtureDir &dir)
{
    const struct {
        const char *name;
        Lookup lookup;
    } contenders[] = {
        {"floor", nullptr},
        {"pkg_get_version", pkg_get_version},
        {"fgets_loop", fgets_loop},
        {"ifstream_getline", ifstream_getline},
        {"inih_ini_parse", inih_ini_parse},
    };
    // The bounds the library keeps against the floor and the fgets loop.
    // Files past 4 KiB come with lines of 64, 200 and 1000 bytes, where
    // only the loop a caller would write by hand is held against.
    constexpr double kAheadOfFgets = 0.90;
    struct File {
        std::string name;
        std::string contents;
        int code;
        double floor_bound;
        double fgets_bound;
        bool every_contender;
    };
    std::vector<File> files = {
        {"line_two_100B",
         "Name: core\n.Version: 4.2.1-r7\n.CardTypes: fp cc rp\nDescription: core services\nMaintainer: platform\n", 0,
         1.05, 0, true},
        {"absent_100B", description_lines(100), ENOENT, 0, 0, true},
        {"absent_1KiB", description_lines(1024), ENOENT, 0, 0, true},
        {"absent_4KiB", description_lines(4096), ENOENT, 0, 0, true},
    };
    for (const auto &[size, bytes] :
         {std::pair{"64KiB", std::size_t{64} << 10}, std::pair{"1MiB", std::size_t{1} << 20},
          std::pair{"32MiB", std::size_t{32} << 20}}) {
        files.push_back({std::string("absent_") + size, description_lines(bytes), ENOENT, 0, kAheadOfFgets, true});
        for (const std::size_t line_length : {200, 1000}) {
            files.push_back({"absent_" + std::string(size) + "_" + std::to_string(line_length) + "B_lines",
                             description_lines(bytes, line_length), ENOENT, 0, kAheadOfFgets, false});
        }
    }
    ini_stop_on_first_error = true; // so that the handler can end the parse at the key
    Report report;
    for (const auto &file : files) {
        const std::string path = dir.write(file.name, file.contents);
        for (const auto &contender : contenders) {
            if (!file.every_contender && contender.lookup != nullptr && contender.lookup != pkg_get_version &&
                contender.lookup != fgets_loop) {
                continue;
            }
            Lookup lookup = contender.lookup;
            if (lookup == nullptr) {
                lookup = file.code == 0 ? floor_first_block : floor_to_the_end;
            }
            const int code = file.code;
            const std::string name = file.name + "/" + contender.name;
            benchmark::RegisterBenchmark(name.c_str(), [lookup, path, code](benchmark::State &s) {
                time_lookup(s, lookup, path, code);
            })->ReportAggregatesOnly(true);
            if (contender.lookup != nullptr) {
                const bool library = contender.lookup == pkg_get_version;
                report.ratios.push_back({name, file.name + "/floor", library ? file.floor_bound : 0, ""});
            }
        }
        report.ratios.push_back({file.name + "/pkg_get_version", file.name + "/fgets_loop", file.fgets_bound, ""});
    }
    report.counter_bounds.push_back({"/pkg_get_version", "allocations", 0});
    report.counter_bounds.push_back({"/pkg_get_version", "peak_stack_B", static_cast<double>(pkg_reader::kStackBound)});
    return report;
}
