// The caller's buffer receives at most size - 1 bytes and a NUL, and no
// byte at or past size is ever written.
#include "fixture_dir.h"
#include "reader_case.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace {

// None of the file contents below contains this byte, so any write past the allowed size shows.
constexpr char kCanary = '#';

struct SizeCase {
    const char *contents;
    std::size_t size;
    int code;
    const char *value;
};

} // namespace

TEST(BufferSize, CutsToSizeWithoutTouchingBytesPastIt)
{
    // Size 1 has room for the NUL only, yet a found entry still returns 0: a cut value is not an
    // error. Trimming comes before the cut, so "  abc  " fits whole into size 4 and becomes "ab"
    // in size 3.
    const SizeCase cases[] = {
        {"Name: abcdef\n", 1, 0, ""},       {"Name: abcdef\n", 2, 0, "a"},      {"Name: abcdef\n", 6, 0, "abcde"},
        {"Name: abcdef\n", 7, 0, "abcdef"}, {"Name: abcdef\n", 8, 0, "abcdef"}, {"Name: abcdef\n", 64, 0, "abcdef"},
        {"Name:  abc  \r\n", 4, 0, "abc"},  {"Name:  abc  \r\n", 3, 0, "ab"},   {"Other: x\n", 1, ENOENT, ""},
        {"Other: x\n", 5, ENOENT, ""},
    };
    const FixtureDir dir;
    for (const SizeCase &c : cases) {
        const std::string path = dir.write(".pkginfo", c.contents);
        std::array<char, 64> buffer{};
        buffer.fill(kCanary);
        EXPECT_EQ(pkg_get_name(path.c_str(), buffer.data(), c.size), c.code) << c.contents << " size " << c.size;
        EXPECT_EQ(std::string(buffer.data()), c.value) << c.contents << " size " << c.size;
        // The check starts at the size passed in, not at the NUL, so bytes between the two may
        // hold anything. At size 64 the range is empty and the check holds trivially.
        EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(c.size), buffer.end(),
                                [](char byte) { return byte == kCanary; }))
            << c.contents << " size " << c.size;
    }
}

// The missing path returns EINVAL as well, so a zero size takes precedence over ENOENT.
TEST(BufferSize, SizeZeroLeavesBufferUntouched)
{
    const FixtureDir dir;
    const std::string paths[] = {dir.write(".pkginfo", "Name: core\n"), dir.path("missing")};
    for (const std::string &path : paths) {
        std::array<char, 8> buffer{};
        buffer.fill(kCanary);
        EXPECT_EQ(pkg_get_name(path.c_str(), buffer.data(), 0), EINVAL) << path;
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char byte) { return byte == kCanary; })) << path;
    }
}

// Stricter than the size test: even the bytes inside the allowed size must stay as they were,
// apart from the first.
TEST(BufferSize, FailedOpenWritesOnlyTheTerminator)
{
    const FixtureDir dir;
    std::array<char, 8> buffer{};
    buffer.fill(kCanary);
    EXPECT_EQ(pkg_get_version(dir.path("missing").c_str(), buffer.data(), buffer.size()), ENOENT);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_TRUE(std::all_of(buffer.begin() + 1, buffer.end(), [](char byte) { return byte == kCanary; }));
}
