// Which lines of a file count as the entry for a key.
#include "fixture_dir.h"
#include "reader_case.h"

#include <cerrno>

using namespace std::string_literals;

// Each parameter holds a label, the file's contents, the reader to call, and the code and value
// expected. A new matching rule needs only a new row in the table below.
class EntryMatching : public testing::TestWithParam<ReaderCase> {};

// An entry that is present but empty gives 0 and "", while a missing one gives ENOENT and "", so
// the code alone tells them apart.
TEST_P(EntryMatching, FindsExactlyTheFirstEntryLine)
{
    expect_case(GetParam());
}

// Rows with a NUL in the contents use the s suffix, because a plain literal turned into a string
// would stop at the first NUL: "Name: co\0re\n" would lose its tail and test nothing. A digit from
// 0 to 7 right after \0 would join the escape, so start the following text with something else. In
// "Name: core \0tail\n" the value is cut at the NUL first and trimmed after, which gives "core";
// trimming first would leave the blank. In "Info: a\0Name: fake\nName: real\n" only the line feed
// starts a line, so the answer is "real". Labels become test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Lines, EntryMatching,
    testing::Values(
        ReaderCase{"name", "Name: core\n", pkg_get_name, 0, "core"},
        ReaderCase{"version", ".Version: 1.2.3\n", pkg_get_version, 0, "1.2.3"},
        ReaderCase{"card_types_as_one_string", ".CardTypes: fp, cc;rp\n", pkg_get_card_types, 0, "fp, cc;rp"},
        ReaderCase{"key_on_line_two", "Package: x\nName: core\n.Version: 1\n", pkg_get_name, 0, "core"},
        ReaderCase{"key_on_last_line", "A: 1\nB: 2\n.Version: 9\n", pkg_get_version, 0, "9"},
        ReaderCase{"last_line_without_line_feed", "A: 1\nName: core", pkg_get_name, 0, "core"},
        ReaderCase{"value_with_colons", "Name: a:b::c\n", pkg_get_name, 0, "a:b::c"},
        ReaderCase{"no_blank_after_colon", "Name:core\n", pkg_get_name, 0, "core"},
        ReaderCase{"blank_before_colon", "Name : core\n", pkg_get_name, ENOENT, ""},
        ReaderCase{"lower_case_key", "name: core\n", pkg_get_name, ENOENT, ""},
        ReaderCase{"blank_before_key", " Name: core\n", pkg_get_name, ENOENT, ""},
        ReaderCase{"tab_before_key", "\tName: core\n", pkg_get_name, ENOENT, ""},
        ReaderCase{"key_with_more_letters", "Names: core\n", pkg_get_name, ENOENT, ""},
        ReaderCase{"key_cut_short", "Nam: core\n", pkg_get_name, ENOENT, ""},
        ReaderCase{"key_without_colon", "Name core\n", pkg_get_name, ENOENT, ""},
        ReaderCase{"key_inside_line", "X Name: core\n", pkg_get_name, ENOENT, ""},
        ReaderCase{"version_without_dot", "Version: 1.0\n", pkg_get_version, ENOENT, ""},
        ReaderCase{"card_types_without_dot", "CardTypes: fp\n", pkg_get_card_types, ENOENT, ""},
        ReaderCase{"dotted_name_is_other_key", ".Name: core\n", pkg_get_name, ENOENT, ""},
        ReaderCase{"version_after_undotted_one", "Version: 1\n.Version: 2\n", pkg_get_version, 0, "2"},
        ReaderCase{"first_of_two_entries", "Name: first\nName: second\n", pkg_get_name, 0, "first"},
        ReaderCase{"first_even_when_empty", "Name:\nName: second\n", pkg_get_name, 0, ""},
        ReaderCase{"colon_alone", "Name:\n", pkg_get_name, 0, ""},
        ReaderCase{"colon_alone_at_end_of_file", "Name:", pkg_get_name, 0, ""},
        ReaderCase{"blanks_only", "Name:   \n", pkg_get_name, 0, ""},
        ReaderCase{"empty_file", "", pkg_get_name, ENOENT, ""},
        ReaderCase{"blank_lines_only", "\n\n\n", pkg_get_version, ENOENT, ""},
        ReaderCase{"file_shorter_than_key", "Nam", pkg_get_name, ENOENT, ""},
        ReaderCase{"key_alone_at_end_of_file", "Name", pkg_get_name, ENOENT, ""},
        ReaderCase{"nul_ends_value", "Name: co\0re\n"s, pkg_get_name, 0, "co"},
        ReaderCase{"blanks_before_nul_trimmed", "Name: core \0tail\n"s, pkg_get_name, 0, "core"},
        ReaderCase{"nul_right_after_colon", "Name:\0core\n"s, pkg_get_name, 0, ""},
        ReaderCase{"nul_does_not_start_a_line", "Info: a\0Name: fake\nName: real\n"s, pkg_get_name, 0, "real"},
        ReaderCase{"line_after_nul_is_a_line", "Info: \0\0\0\nName: core\n"s, pkg_get_name, 0, "core"},
        ReaderCase{"nul_before_key", "\0Name: fake\nName: real\n"s, pkg_get_name, 0, "real"},
        ReaderCase{"nul_inside_key", "Na\0me: fake\n"s, pkg_get_name, ENOENT, ""},
        ReaderCase{"carriage_return_does_not_end_line", "Info: a\rName: fake\n", pkg_get_name, ENOENT, ""}),
    case_label);
