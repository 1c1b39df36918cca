// Long files: the entry is found wherever it lies, across any read boundary.
#include "fixture_dir.h"
#include "reader_tables.h"
#include "resource_limits.h"

#include <cerrno>
#include <unistd.h>

// The entry line begins a few bytes either side of every power of two from
// 4 KiB to 1 MiB, so that it straddles whatever block size the file is read
// in; a decoy beyond the line limit makes sure the line start is kept.
TEST(LargeFile, EntryStraddlingAnyReadBoundaryIsFound)
{
    const FixtureDir dir;
    for (std::size_t boundary = 4096; boundary <= std::size_t{1} << 20; boundary *= 2) {
        for (std::size_t before = boundary - 260; before <= boundary + 4; before += 8) {
            const std::string entry = ".Version: " + std::string(240, '7') + "     Name: fake\nName: real\n";
            const std::string path = dir.write(".pkginfo", filler_lines(before) + entry);
            const ReadResult version = read_entry(pkg_get_version, path);
            EXPECT_EQ(version.code, 0) << "entry at " << before;
            EXPECT_EQ(version.value, std::string(240, '7')) << "entry at " << before;
            const ReadResult name = read_entry(pkg_get_name, path);
            EXPECT_EQ(name.code, 0) << "entry at " << before;
            EXPECT_EQ(name.value, "real") << "entry at " << before;
        }
    }
}

TEST(LargeFile, KeyAtTheEndOfALargeFile)
{
    const FixtureDir dir;
    const std::string no_room = dir.lacks_room_for(std::uint64_t{32} << 20);
    if (!no_room.empty()) {
        GTEST_SKIP() << no_room;
    }
    const std::string body = filler_lines((std::size_t{8} << 20) + 13);
    const std::string with_key = dir.write("with_key", body + ".CardTypes: fp cc");
    const std::string without_key = dir.write("without_key", body);

    const ReadResult found = read_entry(pkg_get_card_types, with_key);
    EXPECT_EQ(found.code, 0);
    EXPECT_EQ(found.value, "fp cc");
    const ReadResult missing = read_entry(pkg_get_card_types, without_key);
    EXPECT_EQ(missing.code, ENOENT);
    EXPECT_EQ(missing.value, "");
}

TEST(LargeFile, OverlongLinesAcrossReadBoundaries)
{
    // Lines far longer than any read block: only the real line start counts.
    const FixtureDir dir;
    const std::string huge = "Info: " + std::string(3 * 65536 + 17, 'i') + "Name: fake\n";
    const std::string path = dir.write(".pkginfo", huge + huge + "Name: real\n");
    const ReadResult got = read_entry(pkg_get_name, path);
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.value, "real");
}

// Past 2 GiB, as a 32-bit system opens only with large-file support; the
// holes take no room.
TEST(LargeFile, SparseFileOf3GiBWithTheEntryFirst)
{
    const std::string no_room = room_for_file_size(std::uint64_t{3} << 30);
    if (!no_room.empty()) {
        GTEST_SKIP() << no_room;
    }
    const FixtureDir dir;
    const std::string path = dir.write(".pkginfo", "Name: core\n");
    ASSERT_EQ(truncate(path.c_str(), off_t{3} << 30), 0);
    const ReadResult got = read_entry(pkg_get_name, path);
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.value, "core");
}
