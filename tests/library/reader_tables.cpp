/*
 * Builds the tables of file contents and expected outcomes that tests run through the readers. The
 * three behaviour tables are constants written out by hand, with line_of supplying lines of an
 * exact length. The boundary tables are computed on request: boundary_groups picks an edge, a
 * filler and an entry length, and boundary_cases turns each such group into files whose entry
 * starts at successive offsets around that edge. all_reader_tables joins both kinds into one list,
 * so a case added to a table here also reaches the tests that take the whole list.
 */
#include "reader_tables.h"

#include "pkg_utils.h"
#include "reader.h"

#include <cerrno>

using namespace std::string_literals;

// The line feed is left to the caller, which lets a table put other bytes right after the exact
// length. `length` must not be less than the size of `start`: the subtraction is unsigned, would
// wrap to a huge count and make the string constructor throw. For example, line_of("Name: ", 254)
// is 6 bytes of key and blank plus 248 fill bytes.
std::string line_of(const std::string &start, std::size_t length, char fill)
{
    return start + std::string(length - start.size(), fill);
}

std::string filler_lines(std::size_t bytes)
{
    const std::string line = "Description: the quick brown fox jumps over the lazy dog\n";
    std::string text;
    text.reserve(bytes);
    // Whole lines go in only while they fit, so the text never passes `bytes`. With 120 bytes
    // asked for, two lines make 114 and the remaining 6 are filled below.
    while (text.size() + line.size() <= bytes) {
        text += line;
    }
    // The remainder keeps one byte for its line feed, so 6 missing bytes become five x and a line
    // feed, and 1 missing byte becomes a bare line feed. Ending on a line feed matters: text
    // appended by a caller must start on a new line to count as an entry.
    if (text.size() < bytes) {
        text += std::string(bytes - text.size() - 1, 'x') + "\n";
    }
    return text;
}

// A key counts only at the first byte of a line, byte for byte and with the colon right behind it.
// The first match wins even when its value is empty, which gives code 0 and not ENOENT. A NUL ends
// a value but not a line, so text after it cannot pose as an entry. Contents with a NUL in them
// need the s suffix; without it the string would be built from a plain pointer and stop at the
// first NUL, and the case would test a shorter file.
const std::vector<ReaderCase> kEntryMatchingCases = {
    ReaderCase{"name", "Name: core\n", pkg_get_name, 0, "core"},
    ReaderCase{"version", ".Version: 1.2.3\n", pkg_get_version, 0, "1.2.3"},
    ReaderCase{"card_types_as_one_string", ".CardTypes: fp, cc;rp\n", pkg_get_card_types, 0, "fp, cc;rp"},
    ReaderCase{"key_on_line_two", "Package: x\nName: core\n.Version: 1\n", pkg_get_name, 0, "core"},
    ReaderCase{"key_on_last_line", "A: 1\nB: 2\n.Version: 9\n", pkg_get_version, 0, "9"},
    ReaderCase{"last_line_without_line_feed", "A: 1\nName: core", pkg_get_name, 0, "core"},
    ReaderCase{"other_last_line_without_line_feed", "A: 1\nInfo: x", pkg_get_name, ENOENT, ""},
    ReaderCase{"value_with_colons", "Name: a:b::c\n", pkg_get_name, 0, "a:b::c"},
    ReaderCase{"no_blank_after_colon", "Name:core\n", pkg_get_name, 0, "core"},
    ReaderCase{"blank_before_colon", "Name : core\n", pkg_get_name, ENOENT, ""},
    ReaderCase{"lower_case_key", "name: core\n", pkg_get_name, ENOENT, ""},
    ReaderCase{"blank_before_key", " Name: core\n", pkg_get_name, ENOENT, ""},
    ReaderCase{"tab_before_key", "\tName: core\n", pkg_get_name, ENOENT, ""},
    ReaderCase{"key_with_more_letters", "Names: core\n", pkg_get_name, ENOENT, ""},
    ReaderCase{"key_cut_short", "Nam: core\n", pkg_get_name, ENOENT, ""},
    ReaderCase{"last_key_byte_differs", "Namx: v\nName: core\n", pkg_get_name, 0, "core"},
    ReaderCase{"last_key_byte_differs_dotted", ".Versiom: 0\n.Version: 1\n", pkg_get_version, 0, "1"},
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
    ReaderCase{"carriage_return_does_not_end_line", "Info: a\rName: fake\n", pkg_get_name, ENOENT, ""}};

// Trimming works on both ends of the value only and stops at the line feed, so an empty value
// never picks up the following line. The high bytes guard against a space test that depends on the
// locale or on the sign of char: 0xa0 and 0x85 are blanks in some single-byte character sets, but
// have to stay here.
const std::vector<ReaderCase> kValueTrimmingCases = {
    ReaderCase{"blanks_and_crlf", "Name:   core  \r\n", pkg_get_name, 0, "core"},
    ReaderCase{"tabs", "Name:\t\tcore\t\n", pkg_get_name, 0, "core"},
    ReaderCase{"every_posix_space", "Name: \t\v\f\r core \t\v\f\r\n", pkg_get_name, 0, "core"},
    ReaderCase{"inner_blanks_and_tabs_stay", "Name: a  b\tc \n", pkg_get_name, 0, "a  b\tc"},
    ReaderCase{"crlf_without_blanks", ".Version: 2.0\r\n", pkg_get_version, 0, "2.0"},
    ReaderCase{"lone_cr_at_end_of_file", ".Version: 2.0\r", pkg_get_version, 0, "2.0"},
    ReaderCase{"whitespace_only_with_crlf", "Name: \t \r\n", pkg_get_name, 0, ""},
    ReaderCase{"one_character", "Name: x\n", pkg_get_name, 0, "x"},
    ReaderCase{"high_bytes_are_not_space", "Name: \xa0\x85x\xff\n", pkg_get_name, 0, "\xa0\x85x\xff"},
    ReaderCase{"next_line_is_not_the_value", "Name:\ncore\n", pkg_get_name, 0, ""}};

// The limit counts the key, the colon and the blanks too, so the longest value depends on the key:
// 255 - 5 = 250 after "Name:", 255 - 9 = 246 after ".Version:" and 255 - 11 = 244 after
// ".CardTypes:". Trimming comes after the cut: a line of 253 bytes and two blanks reaches the
// limit exactly, "tail" is lost, and the blanks then go as well, leaving 247 bytes of value.
const std::vector<ReaderCase> kLineLimitCases = {
    // 254 bytes and the line feed fit: the whole value.
    ReaderCase{"line_of_254", line_of("Name: ", 254) + "\n", pkg_get_name, 0, std::string(248, 'v')},
    // 255 bytes fill the limit; the line feed lies beyond it.
    ReaderCase{"line_of_255", line_of("Name: ", 255) + "\n", pkg_get_name, 0, std::string(249, 'v')},
    ReaderCase{"line_of_256", line_of("Name: ", 256) + "\n", pkg_get_name, 0, std::string(249, 'v')},
    ReaderCase{"line_of_4000", line_of("Name: ", 4000) + "\n", pkg_get_name, 0, std::string(249, 'v')},
    ReaderCase{"longest_name", line_of("Name:", 255) + "\n", pkg_get_name, 0, std::string(250, 'v')},
    ReaderCase{"longest_version", line_of(".Version:", 255) + "\n", pkg_get_version, 0, std::string(246, 'v')},
    ReaderCase{"longest_card_types", line_of(".CardTypes:", 255) + "x\n", pkg_get_card_types, 0, std::string(244, 'v')},
    ReaderCase{"cr_of_crlf_at_byte_255", line_of("Name: ", 254) + "\r\n", pkg_get_name, 0, std::string(248, 'v')},
    ReaderCase{"blanks_at_the_cut_trimmed", line_of("Name: ", 253) + "  tail\n", pkg_get_name, 0,
               std::string(247, 'v')},
    ReaderCase{"value_beyond_the_limit", line_of("Name:", 300, ' ') + "core\n", pkg_get_name, 0, ""},
    ReaderCase{"line_after_overlong_line", line_of("Info: ", 1000) + "\nName: core\n", pkg_get_name, 0, "core"},
    ReaderCase{"entry_after_overlong_entry", line_of(".Version: ", 600) + "\nName: core\n", pkg_get_name, 0, "core"},
    // Text inside a long line never poses as an entry, wherever it falls.
    ReaderCase{"key_at_byte_255", line_of("Info: ", 255) + "Name: fake\nName: real\n", pkg_get_name, 0, "real"},
    ReaderCase{"key_at_byte_510", line_of("Info: ", 510) + ".Version: 6.6\n.Version: 1\n", pkg_get_version, 0, "1"},
    ReaderCase{"key_only_inside_long_line", line_of("Info: ", 255) + ".CardTypes: fp\n", pkg_get_card_types, ENOENT,
               ""},
    ReaderCase{"key_after_cut_value", line_of("Name: ", 255) + "Name: fake\n", pkg_get_name, 0, std::string(249, 'v')}};

namespace {

// Both sizes come from the reader's own header, so the generated offsets follow a change there.
// The literal lengths in the line limit table do not, and would have to be edited by hand.
constexpr std::size_t kBuffer = pkg_reader::kReadBufferSize;
constexpr std::size_t kLimit = pkg_reader::kLineLimit;

// Exactly `bytes` bytes of lines: one overlong line, or lines of 57 bytes.
std::string filler(std::size_t bytes, bool long_line)
{
    // One byte is set aside for the line feed. The long form needs at least 7 bytes, the 6 of
    // "Info: " and the line feed, or line_of would wrap.
    return long_line ? line_of("Info: ", bytes - 1, 'i') + "\n" : filler_lines(bytes);
}

} // namespace

// The edges at a buffer end test an entry split between two reads. Those one line limit earlier
// test an entry whose last examined byte is the last one in the buffer.
std::vector<BoundaryGroup> boundary_groups()
{
    std::vector<BoundaryGroup> groups;
    const struct {
        const char *label;
        std::size_t edge;
        bool after_short_lines; // the second buffer's edges are exact only after the overlong line
    } edges[] = {
        {"first_refill", kBuffer, true},
        {"line_limit_at_first_end", kBuffer - kLimit, true},
        {"second_refill", 2 * kBuffer, false},
        {"line_limit_at_second_end", 2 * kBuffer - kLimit, false},
    };
    // The first two edges take both fillers and the last two only the long one, each with both
    // entry lengths: 2 * 2 * 2 + 2 * 1 * 2 = 12 groups.
    for (const auto &edge : edges) {
        for (const bool long_filler : {true, false}) {
            if (!long_filler && !edge.after_short_lines) {
                continue;
            }
            for (const bool long_entry : {false, true}) {
                // The label pointer refers to a string literal, so it stays valid after the local
                // edges array is gone.
                groups.push_back({edge.label, edge.edge, long_filler, long_entry});
            }
        }
    }
    return groups;
}

// This becomes part of a GoogleTest name by way of ReaderTable, so it must be unique among the
// groups and hold only letters, digits and underscores. An example is
// first_refill_after_long_line_short_entry.
std::string boundary_group_name(const BoundaryGroup &group)
{
    return std::string(group.label) + (group.long_filler ? "_after_long_line" : "_after_short_lines") +
           (group.long_entry ? "_long_entry" : "_short_entry");
}

std::vector<ReaderCase> boundary_cases(const BoundaryGroup &group)
{
    const std::string entry = group.long_entry ? ".Version: " + std::string(300, 'v') + "\n" : "Name: core\n";
    const Reader reader = group.long_entry ? pkg_get_version : pkg_get_name;
    // ".Version: " takes 10 bytes of the limit and the value gets the rest. The 300 bytes written
    // above must stay more than kLimit - 10, or the expected value would be longer than the one in
    // the file.
    const std::string value = group.long_entry ? std::string(kLimit - 10, 'v') : "core";
    std::vector<ReaderCase> cases;
    // Both ends are included, which makes 81 cases. The short entry is 11 bytes long, so it starts
    // out wholly before the edge, is then split at each of its bytes in turn, and ends up wholly
    // behind it. The edge must be at least 47, so that the smallest start still leaves room for
    // the long filler.
    for (std::size_t start = group.edge - 40; start <= group.edge + 40; ++start) {
        cases.push_back(
            {"entry_at_" + std::to_string(start), filler(start, group.long_filler) + entry, reader, 0, value});
    }
    return cases;
}

// Copies constants that are built during static initialization, so it must not be called from
// another file's static initializer, which might run before they exist.
std::vector<ReaderTable> behaviour_tables()
{
    return {
        {"entry_matching", kEntryMatchingCases},
        {"value_trimming", kValueTrimmingCases},
        {"line_limit", kLineLimitCases},
    };
}

// The result holds 15 tables: the three behaviours and one for each of the 12 boundary groups,
// whose 81 cases apiece are generated anew on every call.
std::vector<ReaderTable> all_reader_tables()
{
    std::vector<ReaderTable> tables = behaviour_tables();
    for (const BoundaryGroup &group : boundary_groups()) {
        tables.push_back({boundary_group_name(group), boundary_cases(group)});
    }
    return tables;
}
