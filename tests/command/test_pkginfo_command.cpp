// pkginfo's arguments and exit statuses: usage errors give 2 and a message
// on stderr alone, a missing file or entry 1, any other failure 2; results
// go to stdout and nothing else does.
#include "files.h"
#include "fixture_dir.h"
#include "pkg_utils.h"
#include "pkginfo_runner.h"
#include "private_tree.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the pkginfo command through run_pkginfo and holds the status, stdout and stderr it gives
// back to expected values. Refused command lines are rows of one parameterized table, while the
// later tests each walk a small table of their own in a loop. Files come from a FixtureDir or a
// private software tree, and RunOptions sets the working directory or sends stdout to a device
// that is full. The help is checked in three ways: against fragments, against its own usage lines,
// and byte for byte against stored screens. The cases share no state, since each starts the
// command anew, so they can run in any order.
struct UsageCase {
    const char *label;
    std::vector<std::string> args;
    // Not 2 in every row: a version of bad syntax is only warned of, so that comparison gives 0,
    // and an empty file name counts as a missing file, which gives 1.
    int status;
    const char *err; // what stderr must hold
};

// GoogleTest prints a failing parameter through this operator; without it the struct would be
// shown as raw bytes. It stands in the namespace of UsageCase because it is found there by the
// argument's type.
std::ostream &operator<<(std::ostream &out, const UsageCase &c)
{
    return out << c.label;
}

} // namespace

class PkginfoCommandUsageErrors : public testing::TestWithParam<UsageCase> {};

TEST_P(PkginfoCommandUsageErrors, GiveStatusTwoAndAMessageOnStderrOnly)
{
    const UsageCase &c = GetParam();
    const CommandResult got = run_pkginfo(c.args);
    EXPECT_EQ(got.status, c.status);
    // This holds for the row with status 0 too: compare-versions gives its answer by its status,
    // and its warning goes to stderr.
    EXPECT_EQ(got.out, "");
    // Walks stderr line by line, as a message may be followed by a hint on a line of its own. Each
    // step lands just past the next newline, so the walk counts on every line ending in one. The 9
    // is the length of the prefix "pkginfo: ". An empty stderr skips the loop and is caught by the
    // search below, as no row expects an empty text.
    for (std::size_t line = 0; line < got.err.size(); line = got.err.find('\n', line) + 1) {
        EXPECT_EQ(got.err.compare(line, 9, "pkginfo: "), 0) << got.err;
    }
    EXPECT_NE(got.err.find(c.err), std::string::npos) << got.err;
}

// The lambda at the end turns each label into part of a test's name, so labels must be unique and
// made of letters, digits and underscores. Several rows sit one step past a limit: 2147483648 is
// one more than the largest 32-bit int, and a package name of 256 bytes is one more than the 255
// that ArgumentFormsThatWork shows accepted. Rows with a newline or an escape expect the $'...'
// form, so that "a\nb" is printed as 'a'$'\n''b' and the message keeps to one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, PkginfoCommandUsageErrors,
    testing::Values(
        UsageCase{"no_arguments", {}, 2, "no subcommand"},
        UsageCase{"unknown_subcommand", {"frob", "x"}, 2, "unknown subcommand 'frob'"},
        // Subcommands are whole words, never abbreviated.
        UsageCase{"start_of_show", {"sh", "f"}, 2, "unknown subcommand 'sh'"},
        UsageCase{"start_of_name", {"n", "f"}, 2, "unknown subcommand 'n'"},
        UsageCase{"start_of_version", {"v", "f"}, 2, "unknown subcommand 'v'"},
        UsageCase{"start_of_path", {"p", "fp", "0", "0", "core"}, 2, "unknown subcommand 'p'"},
        UsageCase{"empty_subcommand", {""}, 2, "unknown subcommand ''"},
        UsageCase{"short_options_together", {"-xy"}, 2, "unknown option '-x'"},
        UsageCase{"slot_not_a_number", {"path", "fp", "x", "0", "core"}, 2, "SLOT is a decimal int, not 'x'"},
        UsageCase{"slot_with_plus", {"path", "fp", "+1", "0", "core"}, 2, "not '+1'"},
        UsageCase{"slot_with_blank", {"path", "fp", " 1", "0", "core"}, 2, "not ' 1'"},
        UsageCase{"slot_empty", {"path", "fp", "", "0", "core"}, 2, "not ''"},
        UsageCase{"subslot_past_int",
                  {"path", "fp", "0", "2147483648", "core"},
                  2,
                  "SUBSLOT is a decimal int, not '2147483648'"},
        UsageCase{"subslot_below_int", {"path", "fp", "0", "-2147483649", "core"}, 2, "SUBSLOT"},
        // Where long is int, only ERANGE tells these from INT_MAX and INT_MIN.
        UsageCase{
            "slot_past_int", {"path", "fp", "2147483648", "0", "core"}, 2, "SLOT is a decimal int, not '2147483648'"},
        UsageCase{"slot_below_int", {"list", "fp", "-2147483649"}, 2, "SLOT is a decimal int, not '-2147483649'"},
        UsageCase{"slot_far_past_int", {"list", "fp", "99999999999999999999"}, 2, "not '99999999999999999999'"},
        UsageCase{"type_zz", {"path", "zz", "0", "0", "core"}, 2, "TYPE is rp, fp, cc, unnamed or 0 to 3"},
        UsageCase{"type_code_4", {"path", "4", "0", "0", "core"}, 2, "not '4'"},
        UsageCase{"type_upper_case", {"version", "FP", "0", "0", "core"}, 2, "not 'FP'"},
        UsageCase{"too_many_operands", {"path", "fp", "0", "0", "core", "extra"}, 2, "too many operands"},
        UsageCase{"too_few_operands", {"path", "fp", "0", "0"}, 2, "too few operands"},
        UsageCase{"path_takes_no_file", {"path", "/tmp/x"}, 2, "too few operands"},
        UsageCase{"two_files", {"name", "a", "b"}, 2, "too many operands"},
        UsageCase{"three_files", {"show", "--json", "a", "b", "c"}, 2, "too many operands"},
        UsageCase{"part_of_an_identity", {"name", "fp", "0"}, 2, "too few operands"},
        UsageCase{"more_of_an_identity", {"show", "cc", "0", "-1"}, 2, "too few operands"},
        UsageCase{"no_operands", {"version"}, 2, "too few operands"},
        UsageCase{"list_of_no_card_type", {"list", "x"}, 2, "TYPE is rp, fp, cc, unnamed or 0 to 3, not 'x'"},
        UsageCase{"list_slot_not_a_number", {"list", "fp", "x"}, 2, "SLOT is a decimal int, not 'x'"},
        UsageCase{"list_subslot_not_a_number", {"list", "fp", "0", "1x"}, 2, "SUBSLOT is a decimal int, not '1x'"},
        UsageCase{"list_of_too_many_operands", {"list", "fp", "0", "0", "core"}, 2, "too many operands"},
        UsageCase{"list_option_after_an_operand",
                  {"list", "fp", "--shell"},
                  2,
                  "options go before the operands, and '--shell' comes after one"},
        UsageCase{"unknown_option", {"--frob"}, 2, "unknown option '--frob'"},
        UsageCase{"unknown_short_option", {"-x"}, 2, "unknown option '-x'"},
        UsageCase{"unknown_show_option", {"show", "--yaml", "/x"}, 2, "unknown option '--yaml'"},
        UsageCase{"list_shell_and_json", {"list", "--shell", "--json"}, 2, "exclude each other"},
        UsageCase{"path_takes_no_shell", {"path", "--shell", "fp", "0", "0", "core"}, 2, "unknown option '--shell'"},
        UsageCase{"name_takes_no_json", {"name", "--json", "/x"}, 2, "unknown option '--json'"},
        UsageCase{"shell_and_json", {"show", "--shell", "--json", "/x"}, 2, "exclude each other"},
        UsageCase{"rejected_name",
                  {"path", "fp", "0", "0", "../etc"},
                  2,
                  "'../etc': not a package name the software tree can hold"},
        UsageCase{"rejected_name_read", {"version", "rp", "0", "0", "a/b"}, 2, "not a package name"},
        UsageCase{"name_past_name_max",
                  {"path", "fp", "0", "0", std::string(256, 'n')},
                  2,
                  "': not a package name the software tree can hold"},
        UsageCase{"name_of_5000_bytes",
                  {"name", "fp", "0", "0", std::string(5000, 'n')},
                  2,
                  "': not a package name the software tree can hold"},
        UsageCase{"json_given_an_argument", {"show", "--json=1", "/x"}, 2, "option '--json' takes no argument"},
        UsageCase{"abbreviation_given_an_argument", {"show", "--she=x", "/x"}, 2, "option '--shell' takes no argument"},
        // --shell and --showformat share their start.
        UsageCase{"ambiguous_abbreviation", {"show", "--s", "/x"}, 2, "option '--s' is ambiguous"},
        UsageCase{"ambiguous_abbreviation_given_an_argument", {"list", "--sh=x"}, 2, "option '--sh=x' is ambiguous"},
        UsageCase{"help_after_an_operand",
                  {"list", "fp", "--help"},
                  2,
                  "options go before the operands, and '--help' comes after one"},
        UsageCase{"subcommand_help_given_an_argument", {"show", "--help=x"}, 2, "option '--help' takes no argument"},
        UsageCase{"help_given_an_argument", {"--help=x"}, 2, "option '--help' takes no argument"},
        UsageCase{"version_given_an_argument", {"--version=1"}, 2, "option '--version' takes no argument"},
        UsageCase{"option_after_the_file",
                  {"show", "/x", "--json"},
                  2,
                  "options go before the operands, and '--json' comes after one"},
        UsageCase{"option_after_an_identity",
                  {"show", "fp", "0", "-1", "core", "--shell"},
                  2,
                  "options go before the operands, and '--shell' comes after one"},
        UsageCase{"type_with_a_letter_more", {"path", "fpx", "0", "0", "core"}, 2, "not 'fpx'"},
        UsageCase{"type_like_a_boot_name", {"path", "rp_", "0", "0", "core"}, 2, "not 'rp_'"},
        UsageCase{"slot_a_dash", {"path", "fp", "-", "0", "core"}, 2, "SLOT is a decimal int, not '-'"},
        UsageCase{"slot_a_number_and_more", {"path", "fp", "1x", "0", "core"}, 2, "not '1x'"},
        UsageCase{"only_a_double_dash", {"--"}, 2, "no subcommand"},
        // Codes to pass over: each is named alone where it is unknown, and a
        // blank is part of a code.
        UsageCase{"ignore_a_blank_in_the_codes",
                  {"check", "--ignore", "empty, not-utf8", "x"},
                  2,
                  "no finding has the code ' not-utf8'"},
        UsageCase{"ignore_an_unknown_code_named_alone",
                  {"check", "-e", "empty,nope,not-utf8", "x"},
                  2,
                  "no finding has the code 'nope'"},
        UsageCase{"double_dash_after_an_operand",
                  {"check", "x", "--"},
                  2,
                  "options go before the operands, and '--' comes after one"},
        UsageCase{"unknown_letter_of_a_group", {"list", "-qf", "x"}, 2, "unknown option '-q'"},
        UsageCase{"compare_versions_names_the_first_word_too_many",
                  {"compare-versions", "1", "lt", "2", "3", "4"},
                  2,
                  "'3' is one word too many"},
        // A word from outside is one line of a message, quoted as coreutils
        // quotes it.
        UsageCase{"subcommand_of_two_lines", {"a\nb"}, 2, "unknown subcommand 'a'$'\\n''b'"},
        UsageCase{"type_with_an_escape", {"list", "f\x1b[2Jp"}, 2, "not 'f'$'\\033''[2Jp'"},
        UsageCase{"option_of_two_lines", {"show", "--a\nb"}, 2, "unknown option '--a'$'\\n''b'"},
        UsageCase{"format_of_two_lines", {"list", "-f", "${na\nme}"}, 2, "record: '${na'$'\\n''me}'"},
        UsageCase{"version_of_two_lines",
                  {"compare-versions", "1\n", "lt", "2"},
                  0,
                  "warning: version '1'$'\\n' has bad syntax"},
        UsageCase{"empty_file", {"version", ""}, 1, "pkginfo: '': No such file or directory"}),
    [](const testing::TestParamInfo<UsageCase> &param) { return std::string(param.param.label); });

TEST(PkginfoCommand, HelpAndVersionGoToStdout)
{
    const CommandResult help = run_pkginfo({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match nowhere but at the start, so 0 means that the help begins
    // with this line; a match further down would not count.
    EXPECT_EQ(help.out.rfind("usage: pkginfo path TYPE SLOT SUBSLOT PACKAGE\n", 0), 0U) << help.out;
    EXPECT_NE(help.out.find("       pkginfo list [--shell | --json | -f FORMAT] [TYPE [SLOT [SUBSLOT]]]\n"),
              std::string::npos);
    EXPECT_EQ(help.err, "");
    const CommandResult h = run_pkginfo({"-h"});
    EXPECT_EQ(h.status, 0);
    // Comparing with the output of --help ties the short option to the same bytes, so the checks
    // above need no second copy.
    EXPECT_EQ(h.out, help.out);

    const CommandResult version = run_pkginfo({"--version"});
    EXPECT_EQ(version.status, 0);
    // The macro is compiled into this test, so a command built with another version string fails
    // here.
    EXPECT_EQ(version.out, std::string("pkginfo ") + PKG_UTILS_VERSION_STRING + "\n");
    EXPECT_EQ(version.err, "");
}

// Each subcommand's help: its synopsis, the words and options it takes,
// its statuses; the command's help holds the same synopsis lines, as both
// come from one table.
TEST(PkginfoCommand, EverySubcommandHasHelpThatTheCommandsAgreesWith)
{
    const std::string whole = run_pkginfo({"--help"}).out;
    // The fragments in `holds` may stand anywhere in the subcommand's help. Some keep the blanks
    // around a word, as "  FILE     " does, so that they match the column where words are
    // described and not a mention in running text.
    const struct {
        const char *subcommand;
        std::vector<std::string> holds;
    } cases[] = {
        {"path", {"usage: pkginfo path TYPE SLOT SUBSLOT PACKAGE\n", "  SUBSLOT  ", "Exit status: 0 success, 2 "}},
        {"name",
         {"usage: pkginfo name FILE\n       pkginfo name TYPE SLOT SUBSLOT PACKAGE\n", "  FILE     ",
          "Exit status: 0 success, 1 the file or the entry is not there"}},
        {"version", {"usage: pkginfo version FILE\n"}},
        {"card-types", {"usage: pkginfo card-types FILE\n"}},
        {"show",
         {"usage: pkginfo show [--shell | --json | -f FORMAT] FILE\n", "  -f, --format FORMAT   ",
          "  --showformat FORMAT   the same as --format\n", "  --json  ", "  -h, --help  ", "  FORMAT   ",
          "1 the file or an entry it prints is not there"}},
        {"list",
         {"usage: pkginfo list [--shell | --json | -f FORMAT] [TYPE [SLOT [SUBSLOT]]]\n", "  --shell  ",
          "1 no such card in the tree"}},
        {"check",
         {"usage: pkginfo check [--json] [--werror] [-e CODES] FILE...\n", "  CODES    ", "  -e, --ignore CODES  ",
          "1 an error (with --werror, any", "Findings, by code"}},
        {"compare-versions",
         {"usage: pkginfo compare-versions V1 OP V2\n", "  OP       ", "0 it holds, 1 it does not"}},
    };
    // Text with its line breaks and indents as single blanks.
    const auto flowed = [](const std::string &text) {
        // Lets a wrapped text be compared with one wrapped elsewhere: "a\n    b  c" becomes "a b
        // c". At the last word `end` is npos; substr then takes the rest, and the next search from
        // npos finds nothing, which ends the loop.
        std::string words;
        for (std::size_t at = text.find_first_not_of(" \n"); at != std::string::npos;) {
            const std::size_t end = text.find_first_of(" \n", at);
            words += (words.empty() ? "" : " ") + text.substr(at, end - at);
            at = text.find_first_not_of(" \n", end);
        }
        return words;
    };
    // The command's statuses, by subcommand: a row "  NAME, NAME: TEXT",
    // its text wrapped onto lines indented by four.
    std::map<std::string, std::string> statuses_of;
    const std::string heading = "\nExit status, as each subcommand's help gives it:\n";
    ASSERT_NE(whole.find(heading), std::string::npos);
    std::vector<std::string> rows;
    // Reads the rows under the heading and stops at the first line that is not indented by two
    // blanks, such as the empty line after the block.
    for (std::size_t at = whole.find(heading) + heading.size(); whole.compare(at, 2, "  ") == 0;
         at = whole.find('\n', at) + 1) {
        const std::string line = whole.substr(at, whole.find('\n', at) - at);
        // Four blanks mark the continuation of the row before, which is joined to it by one blank
        // so that the row reads as flowed text. The test for empty rows keeps back() from being
        // called before there is a row.
        if (line.compare(0, 4, "    ") == 0 && !rows.empty()) {
            rows.back() += " " + line.substr(4);
        } else {
            rows.push_back(line.substr(2));
        }
    }
    for (const std::string &row : rows) {
        const std::size_t colon = row.find(": ");
        for (std::size_t name = 0; name < colon;) {
            // Taking the nearer of the next ", " and the colon keeps commas in the text from being
            // read as name separators. In "name, version: 0 success, 2 failure" the colon is at
            // 13: the first pass ends at 4 and stores "name", the second begins at 6, finds its
            // next comma past the colon, ends at 13 and stores "version", and 15 ends the loop.
            // Both names get the same text.
            const std::size_t end = std::min(row.find(", ", name), colon);
            statuses_of[row.substr(name, end - name)] = row.substr(colon + 2);
            name = end + 2;
        }
    }
    // Counts the rows of the table above, so a row added or taken away needs this number changed
    // with it.
    EXPECT_EQ(std::size(cases), 8U) << "a subcommand without its row here";
    for (const auto &c : cases) {
        for (const char *asking : {"--help", "-h"}) {
            const CommandResult got = run_pkginfo({c.subcommand, asking});
            EXPECT_EQ(got.status, 0) << c.subcommand;
            EXPECT_EQ(got.err, "") << c.subcommand;
            for (const std::string &text : c.holds) {
                EXPECT_NE(got.out.find(text), std::string::npos) << c.subcommand << " lacks " << text << got.out;
            }
            // Every usage line, as the command's help has it.
            for (std::size_t at = 0; got.out.compare(at, 6, "usage:") == 0 || got.out.compare(at, 6, "      ") == 0;
                 at = got.out.find('\n', at) + 1) {
                // "usage:" and the six blanks that stand for it on later lines are equally wide,
                // so dropping six characters leaves the same text for both. This matters because a
                // form that comes first in a subcommand's help, after "usage:", may stand further
                // down in the command's help, after blanks.
                const std::string line = got.out.substr(at + 6, got.out.find('\n', at) - at - 6);
                // The newline is part of what is searched for, so a form that is merely the start
                // of a longer one in the command's help does not pass.
                EXPECT_NE(whole.find(line + "\n"), std::string::npos) << line;
            }
            // These two are looked for in the command's own help, `whole`, which has to explain
            // FORMAT and OP as well as name them.
            for (const std::string &line : {std::string("  FORMAT   "), std::string("OP       lt")}) {
                EXPECT_NE(whole.find(line), std::string::npos) << line;
            }
            // Its statuses, as the command's help gives them too.
            const std::size_t statuses = got.out.find("\nExit status: ");
            // Asserted, not expected, since the offsets below are reckoned from this position and
            // would mean nothing if it were npos.
            ASSERT_NE(statuses, std::string::npos) << c.subcommand;
            const std::size_t begin = statuses + std::strlen("\nExit status: ");
            // The text is taken up to the first full stop that ends a line; the + 1 keeps that
            // stop. A status text must therefore have no earlier sentence that happens to end at a
            // line break, or the rest would be cut off.
            const std::string given = flowed(got.out.substr(begin, got.out.find(".\n", begin) + 1 - begin));
            // A subcommand with no row in the command's help makes operator[] give an empty
            // string, which differs from the text found here, so a forgotten row fails as a wrong
            // one does.
            EXPECT_EQ(statuses_of[c.subcommand], given);
        }
        // Help wins over operands, as the options come first.
        EXPECT_EQ(run_pkginfo({c.subcommand, "--help", "x"}).status,
                  std::string(c.subcommand) == "compare-versions" ? 2 : 0);
    }
    // No line of help is wider than a terminal.
    for (const std::string &text : {whole, run_pkginfo({"show", "--help"}).out}) {
        for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
            // The newline itself is not counted: a line of 79 bytes passes and one of 80 fails.
            EXPECT_LE(text.find('\n', at) - at, 79U) << text.substr(at, text.find('\n', at) - at);
        }
    }
}

TEST(PkginfoCommand, ArgumentFormsThatWork)
{
    const FixtureDir dir;
    const std::string file = dir.write("info", "Name: core\n.Version: 4.2\n.CardTypes: fp\n");
    const std::string located = "/tmp/sw/fp/0/0/core/mount/.pkginfo\n";
    const std::string json = "{\"name\":\"core\",\"version\":\"4.2\",\"card_types\":\"fp\"}\n";
    const std::string shell = "name='core'\nversion='4.2'\ncard_types='fp'\n";
    // Forms that look odd but are accepted. "010" is read as decimal 10 and not as octal 8, "-0"
    // is 0, and a subslot of -1 gives the path of subslot 0. "--she" is the shortest start that
    // tells --shell from --showformat, while "--js" is already enough for --json. The name of 255
    // bytes is the longest accepted, one less than the rejected one in the usage table.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--", "path", "fp", "0", "0", "core"}, located},
        {{"path", "--", "fp", "0", "-1", "core"}, located},
        {{"path", "fp", "010", "-0", "core"}, "/tmp/sw/fp/10/0/core/mount/.pkginfo\n"},
        {{"path", "cc", "0", "0", std::string(255, 'n')},
         "/tmp/sw/cc/0/0/" + std::string(255, 'n') + "/mount/.pkginfo\n"},
        {{"show", "--json", "--json", file}, json},
        {{"show", "--js", file}, json},
        {{"show", "--she", file}, shell},
        {{"show", "--", file}, "name        core\nversion     4.2\ncard types  fp\n"},
        {{"name", "--", file}, "core\n"},
        {{"--vers"}, std::string("pkginfo ") + PKG_UTILS_VERSION_STRING + "\n"},
    };
    for (const auto &c : cases) {
        // Names the row in a failure by its first two arguments; the size is checked because the
        // row for "--vers" has a single one.
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const CommandResult got = run_pkginfo(c.args);
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.out, c.out);
        EXPECT_EQ(got.err, "");
    }
}

TEST(PkginfoCommand, WriteErrorsFailWithStatusTwo)
{
    // On Linux each write to /dev/full fails with ENOSPC, which gives a write error without having
    // to fill a disk.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) {
        GTEST_SKIP() << "no /dev/full here: " << std::strerror(errno);
    }
    const FixtureDir dir;
    const std::string file = dir.write("info", "Name: core\n.Version: 1\n.CardTypes: fp\n");
    RunOptions to_full;
    // All the runs below share this one descriptor, so it is closed after the loop and not between
    // runs.
    to_full.stdout_fd = full;
    std::vector<std::vector<std::string>> cases = {
        {"--version"}, {"--help"}, {"name", file}, {"show", "--json", file}, {"path", "fp", "0", "0", "core"}};
    // Output that ends at a buffer's edge, or a byte past it, whose last
    // write fails long after the first one did.
    for (const int bytes : {4096, 4097, 8192, 8193, 16385}) {
        // The width in the format pads the short name, so one small file gives output of whatever
        // size is wanted. The sizes lie at 4096 and 8192, and one byte past 4096, 8192 and 16384.
        cases.push_back({"show", "-f", "${name;" + std::to_string(bytes) + "}", file});
    }
    for (const std::vector<std::string> &args : cases) {
        const CommandResult got = run_pkginfo(args, to_full);
        EXPECT_EQ(got.status, 2) << args.back();
        // The whole of stderr is compared, so the error must be reported exactly once and with the
        // reason of the failed write, even where further writes fail after it.
        EXPECT_EQ(got.err, std::string("pkginfo: write error: ") + std::strerror(ENOSPC) + "\n") << args.back();
    }
    close(full);
}

// Once a write has failed, calls that fail for their own reasons (a
// package removed, a card that is not there) leave the reason as it was.
TEST(PkginfoCommand, AWriteErrorKeepsItsOwnReason)
{
    // Comes before the first write_tree_file, because the paths laid below are under /tmp/sw and
    // must land in the private tree.
    USE_PRIVATE_SOFTWARE_TREE();
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) {
        GTEST_SKIP() << "no /dev/full here: " << std::strerror(errno);
    }
    ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/a/mount/.pkginfo", "Name: a\n"));
    // Directories of packages without their file, whose opens fail.
    for (int i = 0; i < 20; ++i) {
        // The .made file is there to bring the mount directory into being. Each such package then
        // looks installed but has no .pkginfo, so opening it sets errno to ENOENT, the value that
        // could take the place of the ENOSPC being checked.
        ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/b" + std::to_string(i) + "/mount/.made", ""));
    }
    RunOptions to_full;
    to_full.stdout_fd = full;
    // One byte more than 4096 and 8192, so that a buffer of either size overflows and is written
    // out while the listing is still under way, with other packages left to open after the
    // failure.
    for (const char *width : {"4097", "8193"}) {
        const CommandResult got = run_pkginfo({"list", "-f", std::string("${name;") + width + "}", "fp"}, to_full);
        EXPECT_EQ(got.status, 2) << width;
        // A reason read from errno only at the end could be the ENOENT of a later open; ENOSPC
        // here shows that it was kept from the write that failed.
        EXPECT_EQ(got.err, std::string("pkginfo: write error: ") + std::strerror(ENOSPC) + "\n") << width;
    }
    close(full);
}

// A datum is cut where it is 1,028 bytes or more, to its first and last 512
// bytes; the reason always follows whole.
TEST(PkginfoCommand, MessagesCutLongDataAtTheirEdge)
{
    const FixtureDir dir;
    RunOptions in_dir;
    in_dir.cwd = dir.path(".");
    const std::string reason = std::string(": ") + std::strerror(ENOENT) + "\n";
    // Around the edge: 1026 and 1027 bytes are shown whole, while 1028 are cut to 512 + 3 + 512 =
    // 1027, the first length at which cutting makes the text shorter. 3000 is well past the edge
    // and still short enough to be looked up as a path.
    for (const std::size_t length : {std::size_t{1026}, std::size_t{1027}, std::size_t{1028}, std::size_t{3000}}) {
        // Names of 200 bytes, joined by slashes, that lead nowhere.
        std::string path(length, 'a');
        // Slashes at 200, 401, 602 and so on keep each component at 200 bytes, below the usual
        // limit of 255 for one name. The lookup then fails with ENOENT; a single long component
        // would fail with ENAMETOOLONG, which gives another status and another reason.
        for (std::size_t slash = 200; slash < length; slash += 201) {
            path[slash] = '/';
        }
        // A last byte unlike the others shows that the part after the dots is the true end of the
        // path and not some other stretch of it.
        path[length - 1] = 'z';
        const CommandResult got = run_pkginfo({"name", path}, in_dir);
        EXPECT_EQ(got.status, 1) << length;
        const std::string shown = length < 1028 ? path : path.substr(0, 512) + "..." + path.substr(length - 512);
        EXPECT_EQ(got.err, "pkginfo: " + shown + reason) << length;
    }
}

TEST(PkginfoCommand, LongDataIsCutButNeverTheReason)
{
    // 10001 bytes, past the longest path Linux takes, so the failure is ENAMETOOLONG. That is not
    // a missing file, and the status is 2 where the paths of the test above give 1.
    const std::string path = "/" + std::string(5000, 'a') + std::string(5000, 'z');
    // The slash counts among the first 512 bytes, which leaves 511 for the letter a. The two
    // letters tell the kept start from the kept end.
    const std::string cut = "/" + std::string(511, 'a') + "..." + std::string(512, 'z');
    const CommandResult file = run_pkginfo({"name", path});
    EXPECT_EQ(file.status, 2);
    EXPECT_EQ(file.err, "pkginfo: " + cut + ": " + std::strerror(ENAMETOOLONG) + "\n");

    const std::string word(10000, 'x');
    const CommandResult usage = run_pkginfo({"path", "fp", word, "0", "core"});
    EXPECT_EQ(usage.status, 2);
    // The word is one letter throughout, so its first 512 bytes serve as its last 512 too. The
    // quotes stand outside the cut, and the line that points at the help still follows in full.
    EXPECT_EQ(usage.err, "pkginfo: SLOT is a decimal int, not '" + word.substr(0, 512) + "..." + word.substr(0, 512) +
                             "'\npkginfo: try 'pkginfo path --help'\n");
}

// A usage error points at the help of the subcommand given, or at the
// command's where there is none.
TEST(PkginfoCommand, AUsageErrorNamesTheHelpToRead)
{
    // The subcommand's help is named once the subcommand has been recognized, whatever is wrong
    // after it. In {"--bogus", "list"} the bad option comes first, so the command's own help is
    // named although a valid subcommand follows.
    const struct {
        std::vector<std::string> args;
        const char *help;
    } cases[] = {
        {{"list", "--bogus"}, "pkginfo list --help"},
        {{"show", "fp", "0"}, "pkginfo show --help"},
        {{"check", "--ignore", "nope", "x"}, "pkginfo check --help"},
        {{"compare-versions", "1", "lt"}, "pkginfo compare-versions --help"},
        {{"path", "xx", "0", "0", "core"}, "pkginfo path --help"},
        {{"frob"}, "pkginfo --help"},
        {{"--bogus", "list"}, "pkginfo --help"},
        {{}, "pkginfo --help"},
    };
    for (const auto &c : cases) {
        const CommandResult got = run_pkginfo(c.args);
        EXPECT_EQ(got.status, 2) << c.help;
        // Takes the last message from its prefix to the end of stderr. The hint holds "pkginfo" a
        // second time, but with a blank after it and not a colon, so rfind stops at the start of
        // the line. Comparing to the end also shows that nothing follows the hint.
        const std::string last = got.err.substr(got.err.rfind("pkginfo: "));
        EXPECT_EQ(last, std::string("pkginfo: try '") + c.help + "'\n") << got.err;
    }
}

// A message names a file as coreutils names one: quoted only where the
// shell would read it otherwise, a leading ~ or # and a lone brace among
// that, but not the same bytes inside a word.
TEST(PkginfoCommand, AMessageQuotesANameOnlyWhereTheShellNeedsIt)
{
    const FixtureDir dir;
    const struct {
        const char *name;
        const char *named;
    } cases[] = {
        {"plain", "plain"}, {"~core", "'~core'"}, {"#core", "'#core'"}, {"a~b", "a~b"},
        {"a#b", "a#b"},     {"{", "'{'"},         {"{x", "{x"},         {"a b", "'a b'"},
    };
    RunOptions in_dir;
    // The names are given relative to an empty directory: none of them exists, which brings out
    // the message, and ~ and # stay the first byte of the word, where they matter to the shell. A
    // full path would begin with a slash and hide those cases.
    in_dir.cwd = dir.path(".");
    for (const auto &c : cases) {
        const CommandResult got = run_pkginfo({"name", c.name}, in_dir);
        EXPECT_EQ(got.status, 1) << c.name;
        EXPECT_EQ(got.err, std::string("pkginfo: ") + c.named + ": " + std::strerror(ENOENT) + "\n");
    }
}

// Each subcommand's help describes every word of its forms, however the
// form writes it ([TYPE, SUBSLOT]]], FILE...), an option's argument among
// them, and no word that its forms do not have.
TEST(PkginfoCommand, EverySubcommandsHelpDescribesTheWordsOfItsForms)
{
    for (const char *subcommand :
         {"path", "name", "version", "card-types", "show", "list", "check", "compare-versions"}) {
        SCOPED_TRACE(subcommand);
        const std::string help = run_pkginfo({subcommand, "--help"}).out;
        const std::vector<std::string> lines = lines_of(help);
        std::set<std::string> used;
        std::size_t at = 0;
        // The forms run up to the first empty line, and `at` is left standing on it for the second
        // half of the test.
        for (; at < lines.size() && !lines[at].empty(); ++at) {
            std::string words = lines[at].substr(lines[at].find(subcommand) + std::strlen(subcommand));
            for (char &c : words) {
                // Turns the marks of the notation into blanks, so that "[TYPE [SLOT [SUBSLOT]]]"
                // splits into TYPE, SLOT and SUBSLOT, and "FILE..." gives FILE.
                c = std::strchr("[]|.", c) != nullptr ? ' ' : c;
            }
            std::istringstream split(words);
            for (std::string word; split >> word;) {
                // A capital first letter tells a word to fill in from an option, which begins with
                // a dash. The cast is needed because isupper is undefined for a negative char.
                if (std::isupper(static_cast<unsigned char>(word[0])) != 0) {
                    used.insert(word);
                }
            }
        }
        // The words' lines come after the summary, up to the options.
        std::set<std::string> described;
        std::string descriptions;
        // Steps over the empty line that ended the forms and the two lines after it, so this
        // counts on a summary of one line with an empty line below it.
        for (at += 3; at < lines.size() && lines[at] != "Options:"; ++at) {
            std::istringstream split(lines[at]);
            std::string word;
            split >> word;
            // Exactly two blanks begin a word's own line; a deeper indent carries on the
            // description above and names nothing. On a line of just two blanks, index 2 is the
            // string's closing NUL, which may be read.
            if (lines[at].compare(0, 2, "  ") == 0 && lines[at][2] != ' ') {
                described.insert(word);
            }
            descriptions += lines[at] + "\n";
        }
        for (const std::string &word : used) {
            // A word is described if it has a line of its own or if it stands between blanks in
            // the description of another, so one line can explain two words.
            EXPECT_TRUE(described.count(word) == 1 || descriptions.find(" " + word + " ") != std::string::npos)
                << word << " is not described:\n"
                << help;
        }
        // The other direction is held to words with a line of their own: when a word leaves a
        // form, the line that described it has to go as well.
        for (const std::string &word : described) {
            EXPECT_EQ(used.count(word), 1U) << word << " is described, but no form has it:\n" << help;
        }
    }
}

namespace {

// Where the reviewed help screens lie: tests/command/help/, or where
// PKGINFO_HELP_SCREENS says they were copied to.
std::string help_screens()
{
    const char *copied = std::getenv("PKGINFO_HELP_SCREENS");
    // An empty variable counts as one not set. The quoted name above is the environment variable,
    // while the bare one here is a macro of the same name that holds the default directory; a
    // macro is not expanded inside quotes.
    return copied != nullptr && *copied != '\0' ? copied : PKGINFO_HELP_SCREENS;
}

// The reviewed help screen `name`.
std::string help_screen(const std::string &name)
{
    // Opened as binary so that line ends reach the comparison unchanged. A file that cannot be
    // opened gives an empty string and no error, which the caller has to check for.
    std::ifstream in(help_screens() + "/" + name + ".txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Each help screen, byte for byte as reviewed in tests/command/help/:
// users read it and scripts grep it, so that a change to it is seen in
// review (scripts/regenerate-help.sh writes them anew where it is meant).
TEST(PkginfoCommand, EachHelpScreenIsTheReviewedOne)
{
    // Each name is both the subcommand to run and the stored file's name without .txt; "pkginfo"
    // stands for the command's own help. A new subcommand needs an entry here and a screen beside
    // the others.
    const std::vector<std::string> screens = {"pkginfo", "path", "name",  "version",         "card-types",
                                              "show",    "list", "check", "compare-versions"};
    for (const std::string &screen : screens) {
        SCOPED_TRACE(screen);
        // The vector type is written out on both sides because a conditional expression cannot
        // choose between two bare braced lists.
        const CommandResult got = run_pkginfo(screen == "pkginfo" ? std::vector<std::string>{"--help"}
                                                                  : std::vector<std::string>{screen, "--help"});
        EXPECT_EQ(got.status, 0);
        const std::string reviewed = help_screen(screen);
        // An absent or empty screen is reported as such, with the directory searched, and not as a
        // difference in every line. The assertion ends the test, so the screens after it are not
        // compared in that run.
        ASSERT_FALSE(reviewed.empty()) << "no reviewed screen " << screen << " in " << help_screens();
        EXPECT_EQ(got.out, reviewed);
        EXPECT_EQ(got.err, "");
    }
}
