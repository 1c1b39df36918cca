// Whitespace around a value goes; everything else of it stays.
#include "fixture_dir.h"
#include "reader_case.h"

#include <cstring>

class ValueTrimming : public testing::TestWithParam<ReaderCase> {};

TEST_P(ValueTrimming, RemovesOnlySurroundingWhitespace)
{
    expect_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValueTrimming,
    testing::Values(ReaderCase{"blanks_and_crlf", "Name:   core  \r\n", pkg_get_name, 0, "core"},
                    ReaderCase{"tabs", "Name:\t\tcore\t\n", pkg_get_name, 0, "core"},
                    ReaderCase{"every_posix_space", "Name: \t\v\f\r core \t\v\f\r\n", pkg_get_name, 0, "core"},
                    ReaderCase{"inner_blanks_and_tabs_stay", "Name: a  b\tc \n", pkg_get_name, 0, "a  b\tc"},
                    ReaderCase{"crlf_without_blanks", ".Version: 2.0\r\n", pkg_get_version, 0, "2.0"},
                    ReaderCase{"lone_cr_at_end_of_file", ".Version: 2.0\r", pkg_get_version, 0, "2.0"},
                    ReaderCase{"whitespace_only_with_crlf", "Name: \t \r\n", pkg_get_name, 0, ""},
                    ReaderCase{"one_character", "Name: x\n", pkg_get_name, 0, "x"},
                    ReaderCase{"high_bytes_are_not_space", "Name: \xa0\x85x\xff\n", pkg_get_name, 0, "\xa0\x85x\xff"},
                    ReaderCase{"next_line_is_not_the_value", "Name:\ncore\n", pkg_get_name, 0, ""}),
    case_label);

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
