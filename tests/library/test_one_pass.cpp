// The reader's one pass over an open file, which the pkginfo command uses
// to fill all three entries at once: key by key, exactly what each
// exported reader gives; it stops at the limit it is given, and tells a
// failed read from the end of the file.
#include "fixture_dir.h"
#include "read_faults.h"
#include "reader.h"
#include "reader_tables.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

using pkg_reader::Lookup;
using pkg_reader::PassEnd;

struct KeyReader {
    const char *key;
    Reader reader;
};
const std::array<KeyReader, 3> kKeys = {
    {{"Name", pkg_get_name}, {".Version", pkg_get_version}, {".CardTypes", pkg_get_card_types}}};

struct Pass {
    PassEnd end;
    int error;
    std::array<ReadResult, 3> results; // in the order of `keys`
};

// One pass over the file at `path` for `keys`, in that order, into buffers
// of `size` bytes.
Pass one_pass(const std::string &path, const std::array<KeyReader, 3> &keys, std::size_t size,
              std::uint64_t limit = UINT64_MAX)
{
    std::array<std::array<char, 1024>, 3> values{};
    std::array<Lookup, 3> lookups{};
    for (std::size_t i = 0; i < 3; ++i) {
        lookups[i] = {keys[i].key, values[i].data(), size, false};
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    errno = 0;
    Pass pass{pkg_reader::read_entries(fd, lookups.data(), lookups.size(), limit), errno, {}};
    close(fd);
    for (std::size_t i = 0; i < 3; ++i) {
        pass.results[i] = {lookups[i].found ? 0 : ENOENT, values[i].data()};
    }
    return pass;
}

// Files of several entries: every case of the reader tables alone, and
// each after the next one, so that the keys of two cases mix.
std::vector<ReaderCase> mixed_cases()
{
    std::vector<ReaderCase> cases;
    for (const ReaderTable &table : all_reader_tables()) {
        for (std::size_t i = 0; i < table.cases.size(); ++i) {
            const ReaderCase &c = table.cases[i];
            const ReaderCase &next = table.cases[(i + 1) % table.cases.size()];
            cases.push_back(c);
            cases.push_back({next.label + "_then_" + c.label, next.contents + c.contents, c.reader, 0, ""});
        }
    }
    return cases;
}

} // namespace

TEST(OnePass, EveryKeyAsItsReaderGivesIt)
{
    const FixtureDir dir;
    for (const ReaderCase &c : mixed_cases()) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write(".pkginfo", c.contents);
        std::array<KeyReader, 3> keys = kKeys;
        // Every order of the keys, and a buffer that fits or cuts values.
        do {
            for (const std::size_t size : {std::size_t{1024}, std::size_t{5}}) {
                const Pass pass = one_pass(path, keys, size);
                EXPECT_EQ(pass.end, PassEnd::done);
                for (std::size_t i = 0; i < 3; ++i) {
                    std::array<char, 1024> value{};
                    const int code = keys[i].reader(path.c_str(), value.data(), size);
                    EXPECT_EQ(pass.results[i].code, code) << keys[i].key << ", buffer of " << size;
                    EXPECT_EQ(pass.results[i].value, value.data()) << keys[i].key << ", buffer of " << size;
                }
            }
        } while (std::next_permutation(keys.begin(), keys.end(), [](const KeyReader &a, const KeyReader &b) {
            return std::string(a.key) < b.key;
        }));
    }
}

// The rest of an overlong entry line is no line of its own, for any key.
TEST(OnePass, TheRestOfALongEntryLineIsPassedOver)
{
    const FixtureDir dir;
    const std::string path = dir.write(".pkginfo", line_of("Name: ", 255) + ".Version: fake\n.Version: real\n");
    const Pass pass = one_pass(path, kKeys, 1024);
    EXPECT_EQ(pass.results[0].value, std::string(249, 'v'));
    EXPECT_EQ(pass.results[1].value, "real");
}

// One read takes a short file, one more tells its end, and none follows
// the end: on a terminal, another read would wait for more.
TEST(OnePass, ReadsTheFileOnce)
{
    const FixtureDir dir;
    const struct {
        const char *label;
        std::string contents;
        std::size_t reads;
    } cases[] = {
        {"every_key_found_in_the_first_read",
         "Name: core\n.Version: 1\n.CardTypes: fp\n" + filler_lines(100000) + "Name: late\n", 1},
        {"a_key_missing", "Name: core\n.Version: 1\n", 2},
        {"a_key_missing_and_no_last_line_feed", "Name: core\nab", 2},
        // Once the last entry is found, the rest of its line is not read.
        {"the_last_key_on_a_long_line",
         "Name: core\n.Version: 1\n.CardTypes: " + std::string(3 * pkg_reader::kReadBufferSize, 'c') + "\n", 1},
        {"the_last_key_past_the_line_limit",
         "Name: core\n.Version: 1\n" + std::string(300, ' ') + "\n.CardTypes: c" +
             std::string(3 * pkg_reader::kReadBufferSize, ' ') + "\n",
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write(".pkginfo", c.contents);
        read_faults_arm(ReadFault::none);
        const Pass pass = one_pass(path, kKeys, 64);
        EXPECT_EQ(read_faults_disarm(), c.reads);
        EXPECT_EQ(pass.end, PassEnd::done);
        EXPECT_EQ(pass.results[0].value, "core");
    }
}

// A long file without the entries costs a read a buffer, as stdio's reads
// do, wherever its lines cross the buffers' edges: a line that no key
// begins with is not kept for the refill.
TEST(OnePass, ALongFileCostsAReadABuffer)
{
    const FixtureDir dir;
    const std::size_t buffers = 8;
    const std::size_t bytes = buffers * pkg_reader::kReadBufferSize;
    for (const std::size_t line : {64, 200, 1000}) {
        SCOPED_TRACE(line);
        std::string contents;
        while (contents.size() < bytes) {
            contents += line_of("Info: ", line - 1, 'i') + "\n";
        }
        contents.resize(bytes);
        contents.back() = '\n';
        const std::string path = dir.write(".pkginfo", contents);
        read_faults_arm(ReadFault::none);
        one_pass(path, kKeys, 64);
        EXPECT_EQ(read_faults_disarm(), buffers + 1);
    }
}

TEST(OnePass, StopsOnceMoreThanTheLimitIsRead)
{
    const FixtureDir dir;
    const std::string big = filler_lines(3 * pkg_reader::kReadBufferSize);
    const struct {
        const char *label;
        std::string contents;
        std::uint64_t limit;
        PassEnd end;
        const char *name; // "" where not found
    } cases[] = {
        {"within_the_limit", big + "Name: n\n", big.size() + 8, PassEnd::done, "n"},
        {"a_byte_past_it", big + "Name: n\n", big.size() + 7, PassEnd::over_limit, ""},
        // The first read takes a whole buffer.
        {"found_before_it", "Name: n\n.Version: 1\n.CardTypes: c\n" + big, pkg_reader::kReadBufferSize, PassEnd::done,
         "n"},
        {"found_then_past_it", "Name: n\n" + big, pkg_reader::kReadBufferSize, PassEnd::over_limit, "n"},
        {"past_it_in_the_first_read", "Name: n\n" + big, 100, PassEnd::over_limit, ""},
        {"nothing_allowed", "Name: n\n", 0, PassEnd::over_limit, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const Pass pass = one_pass(dir.write(".pkginfo", c.contents), kKeys, 64, c.limit);
        EXPECT_EQ(pass.end, c.end);
        EXPECT_EQ(pass.results[0].value, c.name);
    }
}

TEST(OnePass, TellsAFailedReadFromTheEnd)
{
    const FixtureDir dir;
    const std::string long_file = "Name: n\n" + filler_lines(10000);
    const struct {
        const char *label;
        std::string contents;
        std::size_t fail_after;
        const char *name;
    } cases[] = {
        {"at_once", long_file, 0, ""},
        {"within_the_file", long_file, 4000, "n"},
        // Every byte has come, and the read that would tell the end fails.
        {"after_the_last_byte", "Name: n\n", 8, "n"},
        // Without its line feed, the line is whole only once the end is seen.
        {"after_the_last_byte_of_a_line_without_its_line_feed", "Name: n", 7, ""},
        {"after_a_whole_buffer", "Name: n\n" + filler_lines(pkg_reader::kReadBufferSize - 8),
         pkg_reader::kReadBufferSize, "n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write(".pkginfo", c.contents);
        read_faults_arm(ReadFault::fail_after, c.fail_after);
        const Pass pass = one_pass(path, kKeys, 64);
        read_faults_disarm();
        EXPECT_EQ(pass.end, PassEnd::read_failed);
        EXPECT_EQ(pass.error, EIO);
        EXPECT_EQ(pass.results[0].value, c.name);
    }
}

// Once every entry is found, no read follows: one that would fail changes
// nothing.
TEST(OnePass, ReadsNothingAfterTheLastEntry)
{
    const FixtureDir dir;
    const std::string entries = "Name: n\n.Version: 1\n.CardTypes: c";
    for (const std::string &rest : {std::string("\n") + filler_lines(10000), std::string(10000, 'c') + "\n"}) {
        const std::string path = dir.write(".pkginfo", entries + rest);
        read_faults_arm(ReadFault::fail_after, pkg_reader::kReadBufferSize);
        const Pass pass = one_pass(path, kKeys, 64);
        EXPECT_EQ(read_faults_disarm(), 1U);
        EXPECT_EQ(pass.end, PassEnd::done);
        EXPECT_EQ(pass.results[2].code, 0);
    }
}
