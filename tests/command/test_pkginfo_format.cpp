// show and list --format FORMAT, as dpkg-query's --showformat: fields by
// the JSON keys' names, widths, escapes, nothing added; empty fields for
// what is not there; usage errors for a field that does not exist; values
// exact on a pipe and escaped on a terminal.
#include "fixture_dir.h"
#include "pkginfo_runner.h"
#include "private_tree.h"
#include "pseudo_terminal.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr char kEveryField[] = "${path}|${type}|${slot}|${subslot}|${package}|${name}|${version}|${card_types}\\n";

} // namespace

class PkginfoFormat : public testing::Test {
  protected:
    void SetUp() override
    {
        USE_PRIVATE_SOFTWARE_TREE();
        ASSERT_TRUE(
            write_tree_file("/tmp/sw/fp/3/0/dsp-fw/mount/.pkginfo", "Name: dsp-fw\n.Version: 2.1\n.CardTypes: fp\n"));
        ASSERT_TRUE(write_tree_file("/tmp/sw/fp/3/1/net/mount/.pkginfo", "Name: net\n"));
        ASSERT_TRUE(write_tree_file("/tmp/sw//7/0/misc/mount/.pkginfo", "Name: misc\n.Version: 0\n"));
        ASSERT_EQ(make_private_root(&root_), "");
        ASSERT_TRUE(write_tree_file(root_ + "/.pkginfo", "Name: rp_boot\n.Version: 9\n.CardTypes: rp\n"));
    }

    CommandResult run(const std::vector<std::string> &args) const
    {
        RunOptions options;
        options.root = root_;
        return run_pkginfo(args, options);
    }

    std::string root_;
};

TEST_F(PkginfoFormat, EveryFieldOfEveryRow)
{
    const CommandResult got = run({"list", "--format", kEveryField});
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, "/.pkginfo|||||rp_boot|9|rp\n"
                       "/tmp/sw//7/0/misc/mount/.pkginfo|unnamed|7|0|misc|misc|0|\n"
                       "/tmp/sw/fp/3/0/dsp-fw/mount/.pkginfo|fp|3|0|dsp-fw|dsp-fw|2.1|fp\n"
                       "/tmp/sw/fp/3/1/net/mount/.pkginfo|fp|3|1|net|net||\n");
}

TEST_F(PkginfoFormat, ShowGivesThePlaceOfAnIdentityAndNoneOfAFile)
{
    const struct {
        std::vector<std::string> operands;
        int status;
        std::string out;
    } cases[] = {
        {{"fp", "3", "-1", "dsp-fw"}, 0, "/tmp/sw/fp/3/0/dsp-fw/mount/.pkginfo|fp|3|0|dsp-fw|dsp-fw|2.1|fp\n"},
        {{"/tmp/sw/fp/3/0/dsp-fw/mount/.pkginfo"}, 0, "/tmp/sw/fp/3/0/dsp-fw/mount/.pkginfo|||||dsp-fw|2.1|fp\n"},
        {{"rp", "0", "0", "rp_bootloader"}, 0, "/.pkginfo|||||rp_boot|9|rp\n"},
        // A missing entry is an empty field, and reported.
        {{"fp", "3", "1", "net"}, 1, "/tmp/sw/fp/3/1/net/mount/.pkginfo|fp|3|1|net|net||\n"},
        // No file, no record.
        {{"fp", "3", "0", "none"}, 1, ""},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"show", "--format", kEveryField};
        args.insert(args.end(), c.operands.begin(), c.operands.end());
        const CommandResult got = run(args);
        EXPECT_EQ(got.status, c.status) << c.operands[0];
        EXPECT_EQ(got.out, c.out) << c.operands[0];
        EXPECT_EQ(got.err.empty(), c.status == 0) << got.err;
    }
}

TEST_F(PkginfoFormat, WidthsEscapesAndNothingAdded)
{
    const struct {
        const char *format;
        const char *out;
    } cases[] = {
        {"${name}", "dsp-fw"},
        {"${name;10}|", "    dsp-fw|"},
        {"${name;-10}|", "dsp-fw    |"},
        {"${name;3}|${name;-3}|${name;0}", "dsp-fw|dsp-fw|dsp-fw"},
        {"${card_types;4}${version;-4}.", "  fp2.1 ."},
        {"a\\tb\\nc\\\\d", "a\tb\nc\\d"},
        {"\\x\\", "\\x\\"},
        {"$name $ {name} $", "$name $ {name} $"},
        {"", ""},
    };
    for (const auto &c : cases) {
        const CommandResult got = run({"show", "--format", c.format, "fp", "3", "0", "dsp-fw"});
        EXPECT_EQ(got.status, 0) << c.format;
        EXPECT_EQ(got.out, c.out) << c.format;
    }
}

TEST_F(PkginfoFormat, AFormatThatCannotBeUsedIsAUsageError)
{
    const struct {
        std::vector<std::string> args;
        const char *err;
    } cases[] = {
        {{"list", "--format", "${Package}"}, "FORMAT names no field of a record: '${Package}'"},
        {{"list", "--format", "${name;8;2}"}, "FORMAT gives a width that is no decimal number: '${name;8;2}'"},
        {{"list", "--format", "${name;}"}, "FORMAT gives a width that is no decimal number: '${name;}'"},
        {{"show", "--format", "x ${name", "fp", "3", "0", "dsp-fw"}, "FORMAT has a '${' that is not closed: '${name'"},
        {{"list", "--format", "x", "--json"}, "--format excludes --shell and --json"},
        {{"list", "--shell", "--format", "x"}, "--format excludes --shell and --json"},
        {{"list", "--format"}, "option '--format' needs an argument"},
        {{"path", "--format", "x", "fp", "3", "0", "dsp-fw"}, "unknown option '--format'"},
    };
    for (const auto &c : cases) {
        const CommandResult got = run(c.args);
        EXPECT_EQ(got.status, 2) << c.err;
        EXPECT_EQ(got.out, "") << c.err;
        EXPECT_EQ(got.err.rfind(std::string("pkginfo: ") + c.err, 0), 0U) << got.err;
    }
}

TEST_F(PkginfoFormat, ExactOnAPipeAndEscapedOnATerminal)
{
    REQUIRE_PSEUDO_TERMINAL();
    const FixtureDir dir;
    const std::string file = dir.write("info", "Name: a\x1b]0;title\x07z\n.Version: 1\n.CardTypes: fp\n");
    EXPECT_EQ(run_pkginfo({"show", "--format", "${name}\\n", file}).out, "a\x1b]0;title\x07z\n");
    const Terminal terminal;
    RunOptions on_terminal;
    on_terminal.stdout_fd = terminal.slave;
    on_terminal.terminal_master = terminal.master;
    on_terminal.env = {"LC_ALL=C"};
    const CommandResult shown = run_pkginfo({"show", "--format", "${name}\\n", file}, on_terminal);
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.terminal, "a\\x1b]0;title\\x07z\r\n");
}
