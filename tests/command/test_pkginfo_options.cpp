// Every option of every subcommand, and of the command, in each of its
// spellings: its letter (with its argument apart or joined), its long
// name, a start of it that no other option of the subcommand shares, and
// --name=value.  Each spelling does what the long name does, to the byte.
#include "tree_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

struct SpellingCase {
    const char *label;
    Words long_form;            // the words with the option's long name
    std::vector<Words> spelled; // the same words, the option spelled otherwise
};

std::ostream &operator<<(std::ostream &out, const SpellingCase &c)
{
    return out << c.label;
}

// A format, and codes to pass over, that show what they do.
const std::string kFormat = "${package}=${version}\\n";
constexpr char kCodes[] = "version-warning,empty-value";

} // namespace

// A package with a warning (a Name past its directory's) and an error (no
// .CardTypes), and one without a finding; a file of the same, outside the
// tree.  What the options choose shows in each.
class PkginfoOptionSpellings : public InRootTree<testing::TestWithParam<SpellingCase>> {
  protected:
    void lay_out() override
    {
        ASSERT_TRUE(lay_file("/tmp/sw/fp/0/0/core/mount/.pkginfo", "Name: kern\n.Version: 4.2\n"));
        ASSERT_TRUE(lay_file("/tmp/sw/fp/0/0/ui/mount/.pkginfo", "Name: ui\n.Version: 1\n.CardTypes: fp\n"));
        ASSERT_TRUE(write_file(work_dir() + "/file", "Name: x\n.Version: 1_2\n"));
    }

    // The command run in the directory that holds the root, with the words
    // as they are, --root among them where a case names it.
    CommandResult run_words(const Words &words) const
    {
        RunOptions options;
        options.cwd = work_dir();
        return run_pkginfo(words, options);
    }
};

TEST_P(PkginfoOptionSpellings, DoWhatTheLongNameDoes)
{
    const SpellingCase &c = GetParam();
    const CommandResult want = run_words(c.long_form);
    // The long name itself works, so that an option that does nothing
    // alike in every spelling does not pass.
    ASSERT_NE(want.out + want.err, "") << "the long form prints nothing";
    for (const Words &words : c.spelled) {
        std::string shown;
        for (const std::string &word : words) {
            shown += " " + word;
        }
        const CommandResult got = run_words(words);
        EXPECT_EQ(got.status, want.status) << shown;
        EXPECT_EQ(got.out, want.out) << shown;
        EXPECT_EQ(got.err, want.err) << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PkginfoOptionSpellings,
    testing::Values(
        // show and list: a form each.
        SpellingCase{"show_shell", {"show", "--shell", "file"}, {{"show", "--she", "file"}}},
        SpellingCase{"show_json", {"show", "--json", "file"}, {{"show", "--j", "file"}, {"show", "--js", "file"}}},
        SpellingCase{"show_format",
                     {"show", "--format", kFormat, "file"},
                     {{"show", "-f", kFormat, "file"},
                      {"show", "-f" + kFormat, "file"},
                      {"show", "--format=" + kFormat, "file"},
                      {"show", "--fo", kFormat, "file"},
                      {"show", "--form=" + kFormat, "file"},
                      {"show", "--showformat", kFormat, "file"},
                      {"show", "--showformat=" + kFormat, "file"},
                      {"show", "--showf", kFormat, "file"}}},
        SpellingCase{"list_shell", {"--root", "root", "list", "--shell"}, {{"--root", "root", "list", "--she"}}},
        SpellingCase{"list_json", {"--root", "root", "list", "--json"}, {{"--root", "root", "list", "--j"}}},
        SpellingCase{"list_format",
                     {"--root", "root", "list", "--format", kFormat},
                     {{"--root", "root", "list", "-f", kFormat},
                      {"--root", "root", "list", "-f" + kFormat},
                      {"--root", "root", "list", "--format=" + kFormat},
                      {"--root", "root", "list", "--f", kFormat},
                      {"--root", "root", "list", "--showformat=" + kFormat},
                      {"--root", "root", "list", "--showfo", kFormat}}},
        // check: its form, how strict it is, what it passes over.
        SpellingCase{"check_json", {"check", "--json", "file"}, {{"check", "--j", "file"}}},
        SpellingCase{
            "check_werror", {"check", "--werror", "file"}, {{"check", "--w", "file"}, {"check", "--werr", "file"}}},
        SpellingCase{"check_ignore",
                     {"check", "--ignore", kCodes, "file"},
                     {{"check", "-e", kCodes, "file"},
                      {"check", std::string("-e") + kCodes, "file"},
                      {"check", std::string("--ignore=") + kCodes, "file"},
                      {"check", "--ig", kCodes, "file"},
                      {"check", std::string("--i=") + kCodes, "file"}}},
        SpellingCase{"check_ignore_a_code_twice",
                     {"check", "--ignore", "version-warning", "file"},
                     {{"check", "--ignore", "version-warning,version-warning", "file"}}},
        SpellingCase{"check_ignore_in_json",
                     {"check", "--json", "--ignore", kCodes, "file"},
                     {{"check", "--json", "-e", kCodes, "file"}, {"check", "-e", kCodes, "--json", "file"}}},
        SpellingCase{"check_ignore_with_werror",
                     {"check", "--werror", "--ignore", "version-warning", "file"},
                     {{"check", "--werror", "-e", "version-warning", "file"},
                      {"check", "-eversion-warning", "--werror", "file"}}},
        SpellingCase{"check_ignore_in_the_tree",
                     {"check", "--root", "root", "--ignore", "name-mismatch"},
                     {{"check", "--root", "root", "-e", "name-mismatch"}, {"check", "--root=root", "-ename-mismatch"}}},
        // --root, before the subcommand and among its options.
        SpellingCase{"root_before_the_subcommand",
                     {"--root", "root", "list"},
                     {{"--root=root", "list"}, {"--r", "root", "list"}, {"--ro=root", "list"}}},
        SpellingCase{"root_among_the_options",
                     {"list", "--root", "root"},
                     {{"list", "--root=root"}, {"list", "--r", "root"}, {"list", "--roo=root"}}},
        SpellingCase{"root_of_path",
                     {"path", "--root", "root", "fp", "0", "0", "core"},
                     {{"path", "--ro", "root", "fp", "0", "0", "core"}}},
        SpellingCase{"root_of_check", {"check", "--root", "root"}, {{"check", "--r=root"}}},
        // --help, of the command and of every subcommand.
        SpellingCase{"command_help", {"--help"}, {{"-h"}, {"--h"}, {"--he"}}},
        SpellingCase{"command_version", {"--version"}, {{"--v"}, {"--vers"}}},
        SpellingCase{"path_help", {"path", "--help"}, {{"path", "-h"}, {"path", "--h"}}},
        SpellingCase{"name_help", {"name", "--help"}, {{"name", "-h"}, {"name", "--he"}}},
        SpellingCase{"version_help", {"version", "--help"}, {{"version", "-h"}, {"version", "--hel"}}},
        SpellingCase{"card_types_help", {"card-types", "--help"}, {{"card-types", "-h"}, {"card-types", "--h"}}},
        SpellingCase{"show_help", {"show", "--help"}, {{"show", "-h"}, {"show", "--he"}}},
        SpellingCase{"list_help", {"list", "--help"}, {{"list", "-h"}, {"list", "--he"}}},
        SpellingCase{"check_help", {"check", "--help"}, {{"check", "-h"}, {"check", "--h"}}},
        SpellingCase{"compare_versions_help",
                     {"compare-versions", "--help"},
                     {{"compare-versions", "-h"}, {"compare-versions", "--he"}}}),
    [](const testing::TestParamInfo<SpellingCase> &param) { return std::string(param.param.label); });
