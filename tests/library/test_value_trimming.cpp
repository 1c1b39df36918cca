// Whitespace around a value goes; everything else of it stays.
#include "fixture_dir.h"
#include "reader_tables.h"

#include <cstring>

class ValueTrimming : public testing::TestWithParam<ReaderCase> {};

TEST_P(ValueTrimming, RemovesOnlySurroundingWhitespace)
{
    expect_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Values, ValueTrimming, testing::ValuesIn(kValueTrimmingCases), case_label);

// Every byte value, placed on both sides of a value, in the POSIX locale:
// exactly blank, tab, vertical tab, form feed and carriage return go (line
// feed ends the line, NUL ends the value).
TEST(ValueTrimmingBytes, OnlyPosixSpaceBytesAreTrimmed)
{
    const FixtureDir dir;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '\n') {
            continue;
        }
        const std::string b(1, static_cast<char>(byte));
        const std::string path = dir.write(".pkginfo", "Name:" + b + "x" + b + "\n");
        const bool space = std::strchr(" \t\v\f\r", byte) != nullptr;
        const ReadResult got = read_entry(pkg_get_name, path);
        EXPECT_EQ(got.code, 0) << "byte " << byte;
        EXPECT_EQ(got.value, space ? "x" : b + "x" + b) << "byte " << byte;
    }
}
