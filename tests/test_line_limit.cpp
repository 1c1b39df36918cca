// Only the first 255 bytes of a line, its line feed included, are examined.
#include "fixture_dir.h"
#include "reader_case.h"

#include <cerrno>

namespace {

// A line of exactly `length` bytes before its line feed: `start`, then
// `fill` up to the length.
std::string line_of(const std::string &start, std::size_t length, char fill = 'v')
{
    return start + std::string(length - start.size(), fill);
}

} // namespace

class LineLimit : public testing::TestWithParam<ReaderCase> {};

TEST_P(LineLimit, ExaminesOnlyTheStartOfEachLine)
{
    expect_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineLimit,
    testing::Values(
        // 254 bytes and the line feed fit: the whole value.
        ReaderCase{"line_of_254", line_of("Name: ", 254) + "\n", pkg_get_name, 0, std::string(248, 'v')},
        // 255 bytes fill the limit; the line feed lies beyond it.
        ReaderCase{"line_of_255", line_of("Name: ", 255) + "\n", pkg_get_name, 0, std::string(249, 'v')},
        ReaderCase{"line_of_256", line_of("Name: ", 256) + "\n", pkg_get_name, 0, std::string(249, 'v')},
        ReaderCase{"line_of_4000", line_of("Name: ", 4000) + "\n", pkg_get_name, 0, std::string(249, 'v')},
        ReaderCase{"longest_name", line_of("Name:", 255) + "\n", pkg_get_name, 0, std::string(250, 'v')},
        ReaderCase{"longest_version", line_of(".Version:", 255) + "\n", pkg_get_version, 0, std::string(246, 'v')},
        ReaderCase{"longest_card_types", line_of(".CardTypes:", 255) + "x\n", pkg_get_card_types, 0,
                   std::string(244, 'v')},
        ReaderCase{"cr_of_crlf_at_byte_255", line_of("Name: ", 254) + "\r\n", pkg_get_name, 0, std::string(248, 'v')},
        ReaderCase{"blanks_at_the_cut_trimmed", line_of("Name: ", 253) + "  tail\n", pkg_get_name, 0,
                   std::string(247, 'v')},
        ReaderCase{"value_beyond_the_limit", line_of("Name:", 300, ' ') + "core\n", pkg_get_name, 0, ""},
        ReaderCase{"line_after_overlong_line", line_of("Info: ", 1000) + "\nName: core\n", pkg_get_name, 0, "core"},
        ReaderCase{"entry_after_overlong_entry", line_of(".Version: ", 600) + "\nName: core\n", pkg_get_name, 0,
                   "core"},
        // Text inside a long line never poses as an entry, wherever it falls.
        ReaderCase{"key_at_byte_255", line_of("Info: ", 255) + "Name: fake\nName: real\n", pkg_get_name, 0, "real"},
        ReaderCase{"key_at_byte_510", line_of("Info: ", 510) + ".Version: 6.6\n.Version: 1\n", pkg_get_version, 0, "1"},
        ReaderCase{"key_only_inside_long_line", line_of("Info: ", 255) + ".CardTypes: fp\n", pkg_get_card_types, ENOENT,
                   ""},
        ReaderCase{"key_after_cut_value", line_of("Name: ", 255) + "Name: fake\n", pkg_get_name, 0,
                   std::string(249, 'v')}),
    case_label);
