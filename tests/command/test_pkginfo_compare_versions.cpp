// pkginfo compare-versions orders versions as dpkg --compare-versions does:
// a table of the cases that decide the ordering, the refused versions, and
// generated pairs held against dpkg itself where it is installed.
#include "pkginfo_runner.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

struct Comparison {
    const char *v1;
    const char *op;
    const char *v2;
    int status; // 0 holds, 1 does not
};

const Comparison kComparisons[] = {
    // ~ sorts before everything, even the end.
    {"1.0~rc1", "lt", "1.0", 0},
    {"1.0~~", "lt", "1.0~", 0},
    {"1.0~", "lt", "1.0", 0},
    {"1.0~rc1", "gt", "1.0~beta", 0},
    {"1.0", "lt", "1.0+b1", 0},
    {"1.0", "lt", "1.0.1", 0},
    // Letters sort before the other characters.
    {"1.0a", "lt", "1.0+", 0},
    {"1.0a", "lt", "1.0.", 0},
    {"1.0a", "lt", "1.0b", 0},
    {"1.0Z", "lt", "1.0a", 0},
    // Digits compare as numbers; leading zeros count for nothing.
    {"1.10", "gt", "1.9", 0},
    {"1.010", "eq", "1.10", 0},
    {"1.0", "eq", "1.00", 0},
    {"1.0", "ne", "1", 0},
    {"1.0", "gt", "1", 0},
    {"10", "gt", "9", 0},
    {"1.2.3", "lt", "1.2.10", 0},
    // Epochs come first; none is 0.
    {"1:1.0", "gt", "2.0", 0},
    {"0:1.0", "eq", "1.0", 0},
    {"2:0", "gt", "1:99", 0},
    {"1:2:3", "gt", "1:2", 0},
    // The revision follows the last hyphen; none is the empty one.
    {"1.0-1", "lt", "1.0-2", 0},
    {"1.0-10", "gt", "1.0-9", 0},
    {"1.0", "eq", "1.0-0", 0},
    {"1.0-1", "gt", "1.0", 0},
    {"1-2-3", "gt", "1-2-2", 0},
    {"1.0-1~bpo1", "lt", "1.0-1", 0},
    // No version sorts before every other, and equals only itself.
    {"", "lt", "0", 0},
    {"", "lt", "0~", 0},
    {"", "eq", "", 0},
    {"", "gt", "", 1},
    {"<unknown>", "eq", "", 0},
    // Blanks around a version do not count.
    {" 1.0", "eq", "1.0\t", 0},
    // Every relation, in both spellings.
    {"1", "lt", "2", 0},
    {"1", "<<", "2", 0},
    {"2", "<<", "2", 1},
    {"2", "le", "2", 0},
    {"2", "<=", "1", 1},
    {"2", "eq", "2", 0},
    {"2", "=", "1", 1},
    {"2", "ne", "2", 1},
    {"2", "ge", "2", 0},
    {"1", ">=", "2", 1},
    {"3", "gt", "2", 0},
    {"3", ">>", "3", 1},
    // The -nl forms: no version sorts after every other.
    {"", "lt-nl", "1", 1},
    {"1", "lt-nl", "", 0},
    {"", "le-nl", "", 0},
    {"", "gt-nl", "9", 0},
    {"2", "ge-nl", "1", 0},
    {"1", "gt-nl", "1", 1},
};

std::ostream &operator<<(std::ostream &out, const Comparison &c)
{
    return out << "'" << c.v1 << "' " << c.op << " '" << c.v2 << "'";
}

} // namespace

class PkginfoCompareVersions : public testing::TestWithParam<Comparison> {};

TEST_P(PkginfoCompareVersions, StatusSaysWhetherTheRelationHolds)
{
    const Comparison &c = GetParam();
    const CommandResult got = run_pkginfo({"compare-versions", c.v1, c.op, c.v2});
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, PkginfoCompareVersions, testing::ValuesIn(kComparisons));

// dpkg's obsolete < and > are <= and >=, with its warning.
TEST(PkginfoCompareVersionsSyntax, ObsoleteRelationsAreTakenWithAWarning)
{
    const struct {
        const char *v1;
        const char *op;
        const char *v2;
        int status;
    } cases[] = {{"1", "<", "1", 0}, {"2", "<", "1", 1}, {"1", ">", "1", 0}, {"1", ">", "2", 1}, {"", ">", "1", 1}};
    for (const auto &c : cases) {
        const CommandResult got = run_pkginfo({"compare-versions", c.v1, c.op, c.v2});
        EXPECT_EQ(got.status, c.status) << c.v1 << c.op << c.v2;
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, std::string("pkginfo: warning: compare-versions used with obsolete relation operator '") +
                               c.op + "'\n");
    }
}

TEST(PkginfoCompareVersionsSyntax, RefusedVersionsAndUsageErrorsGiveStatusTwo)
{
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"1 2", "lt", "2"}, "pkginfo: version '1 2' has bad syntax: version string has embedded spaces\n"},
        {{"1", "lt", " "}, "pkginfo: version ' ' has bad syntax: version string is empty\n"},
        {{":1", "lt", "2"}, "pkginfo: version ':1' has bad syntax: epoch in version is empty\n"},
        {{"a:1", "lt", "2"}, "pkginfo: version 'a:1' has bad syntax: epoch in version is empty\n"},
        {{"1a:1", "lt", "2"}, "pkginfo: version '1a:1' has bad syntax: epoch in version is not number\n"},
        {{"-1:1", "lt", "2"}, "pkginfo: version '-1:1' has bad syntax: epoch in version is negative\n"},
        // A leading "--" ends the options, as dpkg has it; any other word
        // is an operand.
        {{"--", "-1", "lt", "2"}, "pkginfo: version '-1' has bad syntax: version number is empty\n"},
        {{"--", "--", "1", "lt", "2"},
         "pkginfo: '2' is one word too many: the operands are V1 OP V2\n"
         "pkginfo: try 'pkginfo compare-versions --help'\n"},
        {{"1", "lt", "2", "--"},
         "pkginfo: '--' is one word too many: the operands are V1 OP V2\n"
         "pkginfo: try 'pkginfo compare-versions --help'\n"},
        {{"1", "lt", "-h"}, "pkginfo: version '-h' has bad syntax: version number is empty\n"},
        {{"1.0-0", "eq", "1.0-"}, "pkginfo: version '1.0-' has bad syntax: revision number is empty\n"},
        {{"9999999999:1", "lt", "2"}, "pkginfo: version '9999999999:1' has bad syntax: epoch in version is too big\n"},
        {{"1:", "lt", "2"}, "pkginfo: version '1:' has bad syntax: nothing after colon in version number\n"},
        // Blanks after the colon leave the version number empty.
        {{"1:  ", "lt", "2"}, "pkginfo: version '1:  ' has bad syntax: version number is empty\n"},
        {{"1-", "lt", "2"}, "pkginfo: version '1-' has bad syntax: revision number is empty\n"},
        // No operator of dpkg's, which refuses it as a bad relation.
        {{"1", "!=", "2"},
         "pkginfo: OP is lt, le, eq, ne, ge, gt, lt-nl, le-nl, ge-nl, gt-nl, <<, <=, =, >= or >>, not '!='\n"
         "pkginfo: try 'pkginfo compare-versions --help'\n"},
        {{"1:-1", "lt", "2"}, "pkginfo: version '1:-1' has bad syntax: version number is empty\n"},
        // An obsolete relation is taken, but what it relates is refused
        // all the same, after its warning.
        {{"1", "<", "2 3"},
         "pkginfo: warning: compare-versions used with obsolete relation operator '<'\n"
         "pkginfo: version '2 3' has bad syntax: version string has embedded spaces\n"},
        {{"1", "lt"}, "pkginfo: too few operands\npkginfo: try 'pkginfo compare-versions --help'\n"},
        {{"1", "lt", "2", "3"},
         "pkginfo: '3' is one word too many: the operands are V1 OP V2\n"
         "pkginfo: try 'pkginfo compare-versions --help'\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"compare-versions"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult got = run_pkginfo(args);
        EXPECT_EQ(got.status, 2) << c.err;
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, c.err);
    }
    // What dpkg only warns of is compared all the same.
    const CommandResult warned = run_pkginfo({"compare-versions", "a", "lt", "1_2"});
    EXPECT_EQ(warned.status, 1);
    EXPECT_EQ(warned.err, "pkginfo: warning: version 'a' has bad syntax: version number does not start with digit\n"
                          "pkginfo: warning: version '1_2' has bad syntax: invalid character in version number\n");
}

// After the subcommand every word is an operand, whatever it begins with,
// as dpkg takes its V2, but a leading "--"; help is asked for alone.
TEST(PkginfoCompareVersionsSyntax, WordsThatLookLikeOptionsAreVersions)
{
    const struct {
        std::vector<std::string> words;
        int status;
        std::string err;
    } cases[] = {
        {{"1", "lt", "--1"},
         0,
         "pkginfo: warning: version '--1' has bad syntax: version number does not start with digit\n"},
        {{"--1", "gt", "1"},
         0,
         "pkginfo: warning: version '--1' has bad syntax: version number does not start with digit\n"},
        {{"--help", "lt", "1"},
         1,
         "pkginfo: warning: version '--help' has bad syntax: version number does not start with digit\n"},
        {{"-h", "eq", "-h"}, 2, "pkginfo: version '-h' has bad syntax: version number is empty\n"},
        {{"--", "1", "lt", "2"}, 0, ""},
        {{"--", "1", "lt", "--1"},
         0,
         "pkginfo: warning: version '--1' has bad syntax: version number does not start with digit\n"},
        {{"--json"}, 2, "pkginfo: too few operands\npkginfo: try 'pkginfo compare-versions --help'\n"},
        {{"--help", "--help"}, 2, "pkginfo: too few operands\npkginfo: try 'pkginfo compare-versions --help'\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"compare-versions"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const CommandResult got = run_pkginfo(args);
        EXPECT_EQ(got.status, c.status) << c.words[0];
        EXPECT_EQ(got.out, "") << c.words[0];
        EXPECT_EQ(got.err, c.err) << c.words[0];
    }
    for (const char *help : {"--help", "-h"}) {
        const CommandResult got = run_pkginfo({"compare-versions", help});
        EXPECT_EQ(got.status, 0) << help;
        EXPECT_EQ(got.out.rfind("usage: pkginfo compare-versions V1 OP V2\n", 0), 0U) << got.out;
        EXPECT_EQ(got.err, "");
    }
}

// The edges of the classes that decide the order, as dpkg has them: the
// letters (A to Z, a to z) sort before every other character but ~, the
// epoch's range, and operators named whole.
TEST(PkginfoCompareVersionsSyntax, LetterEdgesEpochsAndOperators)
{
    const struct {
        std::vector<std::string> words;
        int status;
        std::string err;
    } cases[] = {
        {{"1z", "lt", "1."}, 0, ""},
        {{"1a", "lt", "1."}, 0, ""},
        {{"1A", "lt", "1."}, 0, ""},
        {{"1Z", "lt", "1."}, 0, ""},
        {{"1y", "lt", "1z"}, 0, ""},
        // The neighbours of the letters are no letters.
        {{"1@", "gt", "1Z"}, 0, "pkginfo: warning: version '1@' has bad syntax: invalid character in version number\n"},
        {{"1[", "gt", "1Z"}, 0, "pkginfo: warning: version '1[' has bad syntax: invalid character in version number\n"},
        {{"1`", "gt", "1z"}, 0, "pkginfo: warning: version '1`' has bad syntax: invalid character in version number\n"},
        {{"1{", "gt", "1z"}, 0, "pkginfo: warning: version '1{' has bad syntax: invalid character in version number\n"},
        {{"1~", "lt", "1"}, 0, ""},
        // dpkg's largest epoch, and one past it, on every platform.
        {{"2147483647:1", "gt", "2147483646:1"}, 0, ""},
        {{"2147483648:1", "gt", "1"},
         2,
         "pkginfo: version '2147483648:1' has bad syntax: epoch in version is too big\n"},
        {{"4294967296:1", "gt", "1"},
         2,
         "pkginfo: version '4294967296:1' has bad syntax: epoch in version is too big\n"},
        {{"0:1", "eq", "1"}, 0, ""},
        // An operator is matched whole.
        {{"1", "ltx", "2"},
         2,
         "pkginfo: OP is lt, le, eq, ne, ge, gt, lt-nl, le-nl, ge-nl, gt-nl, <<, <=, =, >= or >>, not 'ltx'\n"},
        {{"1", "<<<", "2"},
         2,
         "pkginfo: OP is lt, le, eq, ne, ge, gt, lt-nl, le-nl, ge-nl, gt-nl, <<, <=, =, >= or >>, not '<<<'\n"},
        {{"1", "l", "2"},
         2,
         "pkginfo: OP is lt, le, eq, ne, ge, gt, lt-nl, le-nl, ge-nl, gt-nl, <<, <=, =, >= or >>, not 'l'\n"},
        {{"1", "", "2"},
         2,
         "pkginfo: OP is lt, le, eq, ne, ge, gt, lt-nl, le-nl, ge-nl, gt-nl, <<, <=, =, >= or >>, not ''\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"compare-versions"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const CommandResult got = run_pkginfo(args);
        const std::string label = c.words[0] + " " + c.words[1] + " " + c.words[2];
        EXPECT_EQ(got.status, c.status) << label;
        // A usage error says how to get help too.
        EXPECT_EQ(got.err.substr(0, c.err.size()), c.err) << label;
    }
}

namespace {

// A version of the shapes that decide the ordering, well formed or not.
std::string generated_version(std::mt19937 &random)
{
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    static const char kCharacters[] = "0000111299aazAZ..++~~--::_";
    const auto part = [&](std::size_t longest) {
        std::string text;
        for (std::size_t length = pick(longest + 1); text.size() < length;) {
            text += kCharacters[pick(sizeof kCharacters - 1)];
        }
        return text;
    };
    std::string version;
    if (pick(4) == 0) {
        version += std::to_string(pick(3)) + ":";
    }
    version += std::string(1, "0123456789a"[pick(11)]) + part(6);
    if (pick(2) == 0) {
        version += "-" + part(4);
    }
    return pick(20) == 0 ? "" : version;
}

} // namespace

// A leading "--" ends the options, and any other word is an operand: the
// verdicts dpkg itself gives.
TEST(PkginfoCompareVersionsAgainstDpkg, ADoubleDashAsDpkgTakesIt)
{
    if (run_shell({"sh"}, "dpkg --compare-versions -- 1 lt 2").status != 0) {
        GTEST_SKIP() << "no dpkg here that takes -- before the versions, to hold the words against";
    }
    const char *const cases[] = {"-- 1 lt 2",    "-- 2 lt 1",    "-- 1 lt --1", "-- -1 lt 2",
                                 "-- --1 gt -1", "-- -- 1 lt 2", "1 lt 2 --",   "1 -- lt 2",
                                 "--",           "-- 1 lt",      "1 lt -- 2",   "-- 1.0~rc1 lt 1.0"};
    std::string script;
    for (const char *words : cases) {
        script += std::string("dpkg --compare-versions ") + words + " 2>/dev/null; d=$?; pkginfo compare-versions " +
                  words + " 2>/dev/null; echo \"$d $?\"\n";
    }
    const CommandResult got = run_shell({"sh"}, script);
    ASSERT_EQ(got.status, 0) << got.err;
    std::size_t at = 0;
    for (const char *words : cases) {
        const std::size_t end = got.out.find('\n', at);
        ASSERT_NE(end, std::string::npos) << got.out;
        const std::string verdicts = got.out.substr(at, end - at);
        at = end + 1;
        EXPECT_EQ(verdicts.substr(0, 1), verdicts.substr(2, 1)) << words << ": dpkg, then pkginfo: " << verdicts;
    }
}

// Every relation dpkg takes, and some it refuses, for each order of two
// versions and with either or both of them empty: dpkg's verdict each.
TEST(PkginfoCompareVersionsAgainstDpkg, EveryRelationAsDpkgHasIt)
{
    if (run_shell({"sh"}, "dpkg --compare-versions 1 lt-nl ''").status != 0) {
        GTEST_SKIP() << "no dpkg here that takes the -nl relations, to hold them against";
    }
    const char *const relations[] = {"lt", "le", "eq", "ne", "ge", "gt", "lt-nl", "le-nl", "ge-nl", "gt-nl", "<<",
                                     "<=", "=",  ">=", ">>", "<",  ">",  "ne-nl", "eq-nl", "!=",    "=="};
    const char *const pairs[] = {"1 2", "2 1", "1 1", "'' 1", "1 ''", "'' ''"};
    std::string script;
    for (const char *relation : relations) {
        for (const char *pair : pairs) {
            script += std::string("set -- ") + pair + "; dpkg --compare-versions \"$1\" '" + relation +
                      "' \"$2\" 2>/dev/null; d=$?; pkginfo compare-versions \"$1\" '" + relation +
                      "' \"$2\" 2>/dev/null; echo \"$d $?\"\n";
        }
    }
    const CommandResult got = run_shell({"sh"}, script);
    ASSERT_EQ(got.status, 0) << got.err;
    std::size_t at = 0;
    for (const char *relation : relations) {
        for (const char *pair : pairs) {
            const std::size_t end = got.out.find('\n', at);
            ASSERT_NE(end, std::string::npos) << got.out;
            const std::string verdicts = got.out.substr(at, end - at);
            at = end + 1;
            EXPECT_EQ(verdicts.substr(0, 1), verdicts.substr(2, 1))
                << pair << " with " << relation << ": dpkg, then pkginfo: " << verdicts;
        }
    }
}

TEST(PkginfoCompareVersionsAgainstDpkg, GeneratedPairsGetDpkgsVerdicts)
{
    // busybox's dpkg, on the ARM kernel's root, has no --compare-versions.
    if (run_shell({"sh"}, "dpkg --compare-versions 1.0~rc1 lt 1.0 && ! dpkg --compare-versions 1 lt 1").status != 0) {
        GTEST_SKIP() << "no dpkg here that compares versions, to hold the ordering against";
    }
    constexpr int kPairs = 400;
    // Scripts of a batch of pairs each, so that each runs well within the
    // runner's deadline under emulation.
    constexpr int kBatch = 50;
    std::mt19937 random(20261224); // NOLINT(cert-msc32-c,cert-msc51-cpp): a failure must replay
    std::vector<std::string> scripts;
    std::string script;
    std::vector<std::string> pairs;
    for (int i = 0; i < kPairs; ++i) {
        const std::string a = generated_version(random);
        // Often a near neighbour, so that equal and close versions occur.
        std::string b = generated_version(random);
        if (random() % 2 == 0 && !a.empty()) {
            b = a;
            b[random() % b.size()] = "0~.a-"[random() % 5];
        }
        // Every other pair asks whether they are equal, the rest whether
        // the first sorts before.
        const std::string operands = sh_quoted(a) + (i % 2 == 0 ? " eq " : " lt ") + sh_quoted(b);
        pairs.push_back(operands);
        script += "dpkg --compare-versions " + operands + " 2>/dev/null; d=$?; pkginfo compare-versions " + operands +
                  " 2>/dev/null; echo \"$d $?\"\n";
        if ((i + 1) % kBatch == 0 || i + 1 == kPairs) {
            scripts.push_back(script);
            script.clear();
        }
    }
    std::string verdicts;
    for (const std::string &each : scripts) {
        const CommandResult batch = run_shell({"sh"}, each);
        ASSERT_EQ(batch.status, 0) << batch.err;
        verdicts += batch.out;
    }
    int agreeing = 0;
    std::size_t at = 0;
    for (int i = 0; i < kPairs; ++i) {
        const std::size_t end = verdicts.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = verdicts.substr(at, end - at);
        at = end + 1;
        EXPECT_EQ(line[0], line[2]) << pairs[i] << ": dpkg, then pkginfo: " << line;
        agreeing += line[0] == line[2] ? 1 : 0;
    }
    EXPECT_EQ(agreeing, kPairs);
    std::printf("%d of %d generated pairs compare as dpkg compares them\n", agreeing, kPairs);
}
