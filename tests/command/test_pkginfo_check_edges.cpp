// pkginfo check at the edges of what it finds in a file: what a value
// holds at its ends, near misses of a key, the byte-order mark and carriage
// returns, each case the line check prints for a file named info, or that
// it prints nothing, as a reader would take the file; and in the tree, a
// package held to its place, links walked, a filter's reach, and a
// standard stream given as a file.
#include "files.h"
#include "fixture_dir.h"
#include "pkginfo_runner.h"
#include "tree_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr char kRest[] = ".Version: 1\n.CardTypes: fp\n";
constexpr char kGood[] = "Name: core\n.Version: 1\n.CardTypes: fp\n";

struct EdgeCase {
    const char *label;
    std::string contents;
    int status;
    std::string out;
};

std::ostream &operator<<(std::ostream &out, const EdgeCase &c)
{
    return out << c.label;
}

} // namespace

class PkginfoCheckEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(PkginfoCheckEdges, FindWhatTheReadersWouldNotSee)
{
    const EdgeCase &c = GetParam();
    const FixtureDir dir;
    dir.write("info", c.contents);
    RunOptions options;
    options.cwd = dir.path(".");
    const CommandResult got = run_pkginfo({"check", "info"}, options);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Values, PkginfoCheckEdges,
    testing::Values(
        // Each end of the range of Unicode's spaces, and the spaces of no
        // width.
        EdgeCase{"en_quad_first",
                 std::string("Name: \xe2\x80\x80"
                             "core\n") +
                     kRest,
                 0,
                 "info:1:7: warning: the value of Name begins with U+2000 EN QUAD, which readers keep and no one sees "
                 "[invisible-space]\n"},
        EdgeCase{"hair_space_last", std::string("Name: core\xe2\x80\x8a\n") + kRest, 0,
                 "info:1:7: warning: the value of Name ends with U+200A HAIR SPACE, which readers keep and no one sees "
                 "[invisible-space]\n"},
        EdgeCase{"zero_width_space_first",
                 std::string("Name: \xe2\x80\x8b"
                             "core\n") +
                     kRest,
                 0,
                 "info:1:7: warning: the value of Name begins with U+200B ZERO WIDTH SPACE, which readers keep and no "
                 "one sees [invisible-space]\n"},
        EdgeCase{"zero_width_no_break_space_first",
                 std::string("Name: \xef\xbb\xbf"
                             "core\n") +
                     kRest,
                 0,
                 "info:1:7: warning: the value of Name begins with U+FEFF ZERO WIDTH NO-BREAK SPACE, which readers "
                 "keep and no one sees [invisible-space]\n"},
        // A value that is a hidden space alone begins and ends with it.
        EdgeCase{"hidden_space_alone", std::string("Name: \xc2\xa0\n") + kRest, 0,
                 "info:1:7: warning: the value of Name begins with U+00A0 NO-BREAK SPACE, which readers keep and no "
                 "one sees [invisible-space]\n"
                 "info:1:7: warning: the value of Name ends with U+00A0 NO-BREAK SPACE, which readers keep and no one "
                 "sees [invisible-space]\n"},
        EdgeCase{"control_byte_last", std::string("Name: core\x01\n") + kRest, 0,
                 "info:1:7: warning: the value of Name holds a control character, which --format refuses "
                 "[control-character]\n"},
        // The 255th byte, the last readers examine, a NUL: the value ends
        // there, and is not cut by the limit.
        EdgeCase{"nul_at_the_last_examined_byte",
                 "Name: " + std::string(248, 'n') + std::string(1, '\0') + "tail\n" + kRest, 0,
                 "info:1:7: warning: the value of Name ends at a NUL byte: readers see 248 bytes of it "
                 "[value-ends-at-nul]\n"},
        // Readers never see a second entry: nothing it holds is theirs.
        EdgeCase{"second_entry_unseen", std::string(kGood) + "Name: \x01" + "bad\xff\n", 0,
                 "info:4:1: warning: a second Name entry, which readers never see: the first is on line 1 "
                 "[duplicate-entry]\n"}),
    [](const testing::TestParamInfo<EdgeCase> &param) { return std::string(param.param.label); });

INSTANTIATE_TEST_SUITE_P(
    NearMisses, PkginfoCheckEdges,
    testing::Values(
        EdgeCase{"equals_after_the_key", std::string("Name=x\n") + kRest, 1,
                 "info:1:1: error: no Name entry [missing-entry]\n"
                 "info:1:1: warning: 'Name=' is no Name entry: a colon follows a key, not '=' [near-miss]\n"},
        EdgeCase{"one_letter_of_another_case", std::string("NamE: x\n") + kRest, 1,
                 "info:1:1: error: no Name entry [missing-entry]\n"
                 "info:1:1: warning: 'NamE:' is no Name entry: keys are matched in their case [near-miss]\n"},
        // The no-break space ends the bytes readers examine.
        EdgeCase{"no_break_space_ending_the_examined_bytes", "Name" + std::string(249, ' ') + "\xc2\xa0: x\n" + kRest,
                 1,
                 "info:1:1: error: no Name entry [missing-entry]\n"
                 "info:1:1: warning: 'Name' is no Name entry: a colon follows a key [near-miss]\n"},
        EdgeCase{"empty_line_is_no_near_miss", std::string("\n") + kRest, 1,
                 "info:1:1: error: no Name entry [missing-entry]\n"}),
    [](const testing::TestParamInfo<EdgeCase> &param) { return std::string(param.param.label); });

INSTANTIATE_TEST_SUITE_P(
    MarksAndLineEnds, PkginfoCheckEdges,
    testing::Values(
        // A mark on another line begins no file; it hides that line's
        // entry all the same.
        EdgeCase{"byte_order_mark_on_line_2", std::string("Name: core\n\xef\xbb\xbf.Version: 1\n.CardTypes: fp\n"), 1,
                 "info:1:1: error: no .Version entry [missing-entry]\n"},
        EdgeCase{"a_line_that_is_the_mark_alone", std::string("\xef\xbb\xbf\n") + kGood, 0,
                 "info:1:1: warning: a UTF-8 byte-order mark begins the file [byte-order-mark]\n"},
        // Two bytes of the mark and another are no mark.
        EdgeCase{"not_quite_the_mark", std::string("\xef\xbb\xbe# comment\n") + kGood, 0, ""},
        // Said once, at the first.
        EdgeCase{"carriage_returns_on_two_lines", std::string(kGood) + "# a\rb\n# c\rd\n", 0,
                 "info:4:1: warning: a carriage return without a line feed ends a line: readers take what follows "
                 "for more of line 4 [cr-line-ends]\n"}),
    [](const testing::TestParamInfo<EdgeCase> &param) { return std::string(param.param.label); });

namespace {

// A tree below a root: its files, by path and contents, and its links, by
// path and target.
struct TreeEdge {
    const char *label;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::pair<std::string, std::string>> links;
    std::vector<std::string> operands;
    int status;
    std::string out;
};

std::ostream &operator<<(std::ostream &out, const TreeEdge &c)
{
    return out << c.label;
}

std::string package_info(const std::string &name, const std::string &card_types)
{
    return "Name: " + name + "\n.Version: 1\n.CardTypes: " + card_types + "\n";
}

} // namespace

class PkginfoCheckTreeEdges : public InRootTree<testing::TestWithParam<TreeEdge>> {
  protected:
    void lay_out() override
    {
        for (const auto &[path, contents] : GetParam().files) {
            ASSERT_TRUE(lay_file(path, contents)) << path;
        }
        for (const auto &[path, target] : GetParam().links) {
            ASSERT_TRUE(lay_dir(path.substr(0, path.rfind('/'))));
            // In place of the empty directory laid out for every tree.
            rmdir(on_disk(path).c_str());
            ASSERT_EQ(symlink(target.c_str(), on_disk(path).c_str()), 0) << path;
        }
    }
};

TEST_P(PkginfoCheckTreeEdges, HoldEachPackageToItsPlace)
{
    const TreeEdge &c = GetParam();
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), c.operands.begin(), c.operands.end());
    const CommandResult got = run(args);
    EXPECT_EQ(got.status, c.status) << got.err;
    EXPECT_EQ(got.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PkginfoCheckTreeEdges,
    testing::Values(
        // Card types are separated by blanks, a tab among them, or commas.
        TreeEdge{"a_tab_between_card_types",
                 {{"/tmp/sw/fp/0/0/core/mount/.pkginfo", package_info("core", "cc\tfp")}},
                 {},
                 {"fp"},
                 0,
                 "root/tmp/sw/fp/0/0/core/mount/.pkginfo:3:13: warning: the value of .CardTypes holds a control "
                 "character, which --format refuses [control-character]\n"},
        TreeEdge{"a_longer_name_is_no_card_type",
                 {{"/tmp/sw/fp/0/0/core/mount/.pkginfo", package_info("core", "fpx")}},
                 {},
                 {"fp"},
                 0,
                 "root/tmp/sw/fp/0/0/core/mount/.pkginfo:3:13: warning: the .CardTypes 'fpx' do not name fp, the card "
                 "type the package is installed under [card-type-undeclared]\n"},
        TreeEdge{"a_semicolon_separates_nothing",
                 {{"/tmp/sw/fp/0/0/core/mount/.pkginfo", package_info("core", "cc;fp")}},
                 {},
                 {"fp"},
                 0,
                 "root/tmp/sw/fp/0/0/core/mount/.pkginfo:3:13: warning: the .CardTypes 'cc;fp' do not name fp, the "
                 "card type the package is installed under [card-type-undeclared]\n"},
        // A Name is its directory's name whole.
        TreeEdge{"a_name_that_begins_the_directorys",
                 {{"/tmp/sw/fp/0/0/core/mount/.pkginfo", package_info("cor", "fp")}},
                 {},
                 {"fp"},
                 0,
                 "root/tmp/sw/fp/0/0/core/mount/.pkginfo:1:7: warning: the Name 'cor' is not the name of the package's "
                 "directory, 'core' [name-mismatch]\n"},
        TreeEdge{"an_empty_name_is_held_to_nothing",
                 {{"/tmp/sw/fp/0/0/core/mount/.pkginfo", "Name:\n.Version: 1\n.CardTypes: fp\n"}},
                 {},
                 {"fp"},
                 0,
                 "root/tmp/sw/fp/0/0/core/mount/.pkginfo:1:6: warning: the value of Name is empty [empty-value]\n"},
        // A tree, and a card type's directory, that are links: walked.
        TreeEdge{"a_tree_and_a_card_type_that_are_links",
                 {{"/data/fp-real/0/0/core/mount/.pkginfo", package_info("other", "fp")}},
                 {{"/tmp/sw", "../data/sw-real"}, {"/data/sw-real/fp", "../fp-real"}},
                 {},
                 0,
                 "root/data/fp-real/0/0/core/mount/.pkginfo:1:7: warning: the Name 'other' is not the name of "
                 "the package's directory, 'core' [name-mismatch]\n"},
        // A card type's check says nothing of the tree's top.
        TreeEdge{"a_card_type_passes_over_the_trees_top",
                 {{"/tmp/sw/rp/0/0/core/mount/.pkginfo", package_info("core", "rp")}, {"/tmp/sw/stray", ""}},
                 {},
                 {"rp"},
                 0,
                 ""}),
    [](const testing::TestParamInfo<TreeEdge> &param) { return std::string(param.param.label); });

// A FILE operand that is one of the command's standard streams is refused
// as such, not as a file that cannot be read.
TEST(PkginfoCheckStreams, AStandardStreamGivenAsAFileIsOne)
{
    const FixtureDir dir;
    const std::string input = dir.write("input", kGood);
    const int fd = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    RunOptions options;
    options.stdin_fd = fd;
    // What /dev/stdin is, where the system makes it.
    const CommandResult got = run_pkginfo({"check", "/proc/self/fd/0"}, options);
    close(fd);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, "/proc/self/fd/0: error: the command's standard input [standard-stream]\n");
}
