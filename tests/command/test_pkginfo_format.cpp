// show and list --format FORMAT (-f, --showformat), as dpkg-query's
// --showformat: fields by the JSON keys' names, widths that pad and cut,
// dpkg-query's escapes, nothing added; empty fields for what is not there,
// and a status that answers for the printed entries alone; usage errors
// for a field that does not exist; a row never split by a field's control
// byte; values exact on a pipe and escaped on a terminal.  Generated
// formats give dpkg-query's own bytes.
#include "fixture_dir.h"
#include "pkginfo_runner.h"
#include "private_tree.h"
#include "pseudo_terminal.h"
#include "tree_fixture.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr char kEveryField[] = "${path}|${type}|${slot}|${subslot}|${package}|${name}|${version}|${card_types}\\n";

} // namespace

class PkginfoFormat : public InRootTree<> {
  protected:
    void lay_out() override
    {
        ASSERT_TRUE(lay_file("/tmp/sw/fp/3/0/dsp-fw/mount/.pkginfo", "Name: dsp-fw\n.Version: 2.1\n.CardTypes: fp\n"));
        ASSERT_TRUE(lay_file("/tmp/sw/fp/3/1/net/mount/.pkginfo", "Name: net\n"));
        ASSERT_TRUE(lay_file("/tmp/sw//7/0/misc/mount/.pkginfo", "Name: misc\n.Version: 0\n"));
    }

    void lay_out_root() override { ASSERT_TRUE(lay_file("/.pkginfo", "Name: rp_boot\n.Version: 9\n.CardTypes: rp\n")); }
};

TEST_F(PkginfoFormat, EveryFieldOfEveryRow)
{
    const CommandResult got = run({"list", "--format", kEveryField});
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, "root/.pkginfo|||||rp_boot|9|rp\n"
                       "root/tmp/sw//7/0/misc/mount/.pkginfo|unnamed|7|0|misc|misc|0|\n"
                       "root/tmp/sw/fp/3/0/dsp-fw/mount/.pkginfo|fp|3|0|dsp-fw|dsp-fw|2.1|fp\n"
                       "root/tmp/sw/fp/3/1/net/mount/.pkginfo|fp|3|1|net|net||\n");
}

TEST_F(PkginfoFormat, ShowGivesThePlaceOfAnIdentityAndNoneOfAFile)
{
    for (const char *path :
         {"/tmp/sw/cc/-1/0/n/mount/.pkginfo", "/tmp/sw/cc/-2147483648/-2147483648/n/mount/.pkginfo"}) {
        ASSERT_TRUE(lay_file(path, "Name: n\n.Version: 1\n.CardTypes: cc\n"));
    }
    const struct {
        std::vector<std::string> operands;
        int status;
        std::string out;
    } cases[] = {
        {{"fp", "3", "-1", "dsp-fw"}, 0, "root/tmp/sw/fp/3/0/dsp-fw/mount/.pkginfo|fp|3|0|dsp-fw|dsp-fw|2.1|fp\n"},
        {{"root/tmp/sw/fp/3/0/dsp-fw/mount/.pkginfo"},
         0,
         "root/tmp/sw/fp/3/0/dsp-fw/mount/.pkginfo|||||dsp-fw|2.1|fp\n"},
        {{"rp", "0", "0", "rp_bootloader"}, 0, "root/.pkginfo|||||rp_boot|9|rp\n"},
        // Numbers as the locator writes them.
        {{"cc", "-1", "-1", "n"}, 0, "root/tmp/sw/cc/-1/0/n/mount/.pkginfo|cc|-1|0|n|n|1|cc\n"},
        {{"2", "-2147483648", "-2147483648", "n"},
         0,
         "root/tmp/sw/cc/-2147483648/-2147483648/n/mount/.pkginfo|cc|-2147483648|-2147483648|n|n|1|cc\n"},
        // A missing entry is an empty field, and reported.
        {{"fp", "3", "1", "net"}, 1, "root/tmp/sw/fp/3/1/net/mount/.pkginfo|fp|3|1|net|net||\n"},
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

TEST_F(PkginfoFormat, WidthsAndEscapesAsDpkgQueryReadsThem)
{
    const struct {
        const char *format;
        std::string out;
    } cases[] = {
        {"${name}", "dsp-fw"},
        {"${name;10}|", "    dsp-fw|"},
        {"${name;-10}|", "dsp-fw    |"},
        // A value longer than its width is cut to it, either way.
        {"${name;3}|${name;-3}|${name;0}|${name;6}", "dsp|dsp|dsp-fw|dsp-fw"},
        {"${card_types;4}${version;-4}.", "  fp2.1 ."},
        // The width is a C integer, as strtol with base 0 reads it.
        {"${name;+8}|${name; 8}|${name;\t-8}|", "  dsp-fw|  dsp-fw|dsp-fw  |"},
        {"${name;010}|${name;0x9}|${name;0X2}|${name;-0}|${name;}|", "  dsp-fw|   dsp-fw|ds|dsp-fw|dsp-fw|"},
        {"${version;20000}", std::string(19997, ' ') + "2.1"},
        {"${version;-1000000}|", "2.1" + std::string(999997, ' ') + "|"},
        // \n, \t and \r; any other byte after a backslash stands for itself,
        // a backslash at the end for nothing.
        {"a\\tb\\nc\\\\d\\re", "a\tb\nc\\d\re"},
        {"\\x\\q\\$\\{\\", "xq${"},
        // A backslash ends the text before a placeholder, and takes its '$'.
        {"\\${name}|a\\\\${name}", "$dsp-fw|a\\dsp-fw"},
        {"$name $ {name} $", "$name $ {name} $"},
        {"${name}}{", "dsp-fw}{"},
    };
    for (const auto &c : cases) {
        const CommandResult got = run({"show", "--format", c.format, "fp", "3", "0", "dsp-fw"});
        EXPECT_EQ(got.status, 0) << c.format << ": " << got.err;
        EXPECT_EQ(got.out, c.out) << c.format;
    }
}

TEST_F(PkginfoFormat, EverySpellingOfTheOption)
{
    for (const std::vector<std::string> &spelling : {std::vector<std::string>{"--format", "${name}"},
                                                     {"--format=${name}"},
                                                     {"-f", "${name}"},
                                                     {"-f${name}"},
                                                     {"--showformat", "${name}"},
                                                     {"--showformat=${name}"},
                                                     {"--showf", "${name}"},
                                                     {"--fo=${name}"}}) {
        std::vector<std::string> args = {"show"};
        args.insert(args.end(), spelling.begin(), spelling.end());
        args.insert(args.end(), {"fp", "3", "0", "dsp-fw"});
        const CommandResult got = run(args);
        EXPECT_EQ(got.status, 0) << spelling[0] << ": " << got.err;
        EXPECT_EQ(got.out, "dsp-fw") << spelling[0];
    }
}

// A width of the limit either way is taken, padding to a million bytes;
// one more is refused (above).
TEST_F(PkginfoFormat, AWidthOfTheLimitIsTaken)
{
    const FixtureDir dir;
    const std::string file = dir.write("info", "Name: core\n.Version: 1\n.CardTypes: fp\n");
    for (const char *format : {"${name;1000000}", "${name;-1000000}"}) {
        const CommandResult got = run_pkginfo({"show", "--format", format, file});
        EXPECT_EQ(got.status, 0) << format << ": " << got.err;
        // As dpkg-query pads: a positive width on the left, a negative one
        // on the right.
        const std::string padding(1000000 - 4, ' ');
        const std::string want = format[7] == '-' ? "core" + padding : padding + "core";
        EXPECT_TRUE(got.out == want) << format << ": " << got.out.size() << " bytes, " << got.out.substr(0, 8) << "..."
                                     << got.out.substr(got.out.size() - std::min<std::size_t>(got.out.size(), 8));
    }
}

TEST_F(PkginfoFormat, AFormatThatCannotBeUsedIsAUsageError)
{
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"list", "--format", "${Package}"},
         "FORMAT names no field of a record: '${Package}' (fields: path type slot subslot package name version "
         "card_types)"},
        {{"list", "--format", "${n}"}, "FORMAT names no field of a record: '${n}'"},
        {{"list", "--format", "${names}"}, "FORMAT names no field of a record: '${names}'"},
        {{"list", "--format", "${}"}, "FORMAT names no field of a record: '${}'"},
        {{"list", "--format", "${${name}}"}, "FORMAT names no field of a record: '${${name}'"},
        {{"list", "--format", "${name;8;2}"}, "FORMAT gives a width that is no number: '${name;8;2}'"},
        {{"list", "--format", "${name;0x}"}, "FORMAT gives a width that is no number: '${name;0x}'"},
        {{"list", "--format", "${name;08}"}, "FORMAT gives a width that is no number: '${name;08}'"},
        {{"list", "--format", "${name;5 }"}, "FORMAT gives a width that is no number: '${name;5 }'"},
        {{"list", "--format", "${name;-}"}, "FORMAT gives a width that is no number: '${name;-}'"},
        {{"list", "--format", "${name;1000001}"},
         "FORMAT gives a width too large: '${name;1000001}' (at most 1000000 either way)"},
        {{"list", "--format", "${name;-1000001}"}, "FORMAT gives a width too large: '${name;-1000001}'"},
        {{"list", "--format", "${name;100000000}"}, "FORMAT gives a width too large: '${name;100000000}'"},
        // Past long on every platform, and 2^32 + 5, which a width taken
        // modulo 2^32 would print.
        {{"list", "--format", "${name;99999999999999999999}"},
         "FORMAT gives a width too large: '${name;99999999999999999999}'"},
        {{"list", "--format", "${name;4294967301}"}, "FORMAT gives a width too large: '${name;4294967301}'"},
        {{"show", "--format", "x ${name", "fp", "3", "0", "dsp-fw"}, "FORMAT has a '${' that is not closed: '${name'"},
        {{"show", "--format", "\\${", "fp", "3", "0", "dsp-fw"}, "FORMAT has a '${' that is not closed: '${'"},
        // The placeholder at fault is quoted whole, however long.
        {{"list", "--format", "${" + std::string(300, 'x') + "}"},
         "FORMAT names no field of a record: '${" + std::string(300, 'x') + "}'"},
        // As dpkg-query refuses it.
        {{"list", "--format", ""}, "FORMAT may not be empty string\n"},
        {{"show", "--format=", "fp", "3", "0", "dsp-fw"}, "FORMAT may not be empty string\n"},
        {{"list", "--format", "x", "--json"}, "--format excludes --shell and --json"},
        {{"list", "--shell", "-f", "x"}, "--format excludes --shell and --json"},
        {{"list", "--format"}, "option '--format' needs an argument"},
        {{"list", "--showformat"}, "option '--showformat' needs an argument"},
        {{"list", "-f"}, "option '-f' needs an argument"},
        {{"list", "--sh"}, "option '--sh' is ambiguous"},
        {{"path", "--format", "x", "fp", "3", "0", "dsp-fw"}, "unknown option '--format'"},
        {{"name", "-f", "x", "fp", "3", "0", "dsp-fw"}, "unknown option '-f'"},
    };
    for (const auto &c : cases) {
        const CommandResult got = run(c.args);
        EXPECT_EQ(got.status, 2) << c.err;
        EXPECT_EQ(got.out, "") << c.err;
        EXPECT_EQ(got.err.rfind("pkginfo: " + c.err, 0), 0U) << got.err;
    }
}

TEST_F(PkginfoFormat, ShowAnswersForTheEntriesItPrints)
{
    const struct {
        const char *format;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        // net has a name and neither a version nor card types.
        {"${name}", 0, "net", ""},
        {"${path}|${package}", 0, "root/tmp/sw/fp/3/1/net/mount/.pkginfo|net", ""},
        {"x", 0, "x", ""},
        {"${version}", 1, "", "pkginfo: root/tmp/sw/fp/3/1/net/mount/.pkginfo: no .Version entry\n"},
        {"${name}${card_types;5}", 1, "net     ",
         "pkginfo: root/tmp/sw/fp/3/1/net/mount/.pkginfo: no .CardTypes entry\n"},
        {"${card_types}${version}", 1, "",
         "pkginfo: root/tmp/sw/fp/3/1/net/mount/.pkginfo: no .Version entry\n"
         "pkginfo: root/tmp/sw/fp/3/1/net/mount/.pkginfo: no .CardTypes entry\n"},
    };
    for (const auto &c : cases) {
        const CommandResult got = run({"show", "--format", c.format, "fp", "3", "1", "net"});
        EXPECT_EQ(got.status, c.status) << c.format;
        EXPECT_EQ(got.out, c.out) << c.format;
        EXPECT_EQ(got.err, c.err) << c.format;
    }
}

// A field that holds a control byte would split a row or forge one: the
// package is refused, its path named in one line, and list goes on.
TEST_F(PkginfoFormat, AControlByteInAPrintedFieldRefusesThePackage)
{
    ASSERT_TRUE(lay_file("/tmp/sw/fp/3/0/evil\ncore/mount/.pkginfo", "Name: evil\n.Version: 0.0.1\n"));
    ASSERT_TRUE(lay_file("/tmp/sw/fp/3/0/tab\tbed/mount/.pkginfo", "Name: tab\tbed\n.Version: 1\n"));
    ASSERT_TRUE(lay_file("/tmp/sw/fp/3/0/z/mount/.pkginfo", "Name: z\x7f\x01\n.Version: 2\x1b[2J\n"));
    const std::string evil = "pkginfo: 'root/tmp/sw/fp/3/0/evil'$'\\n''core/mount/.pkginfo': package holds a control "
                             "character, which --format does not print (--json does)\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"list", "--format", "${package}\\t${version}\\n", "fp", "3", "0"},
         2,
         "dsp-fw\t2.1\n",
         evil +
             "pkginfo: 'root/tmp/sw/fp/3/0/tab'$'\\t''bed/mount/.pkginfo': package holds a control character, which "
             "--format does not print (--json does)\n"
             "pkginfo: root/tmp/sw/fp/3/0/z/mount/.pkginfo: version holds a control character, which --format does not "
             "print (--json does)\n"},
        // Only what is printed counts: the names alone, or a width that cuts
        // the control bytes off.
        {{"list", "--format", "${version}|", "fp", "3", "0"}, 2, "2.1|0.0.1|1|", ""},
        {{"list", "--format", "${name;1}|${version;1}|", "fp", "3", "0"}, 0, "d|2|e|0|t|1|z|2|", ""},
        {{"list", "--format", "${path}", "fp", "3", "0"},
         2,
         "root/tmp/sw/fp/3/0/dsp-fw/mount/.pkginforoot/tmp/sw/fp/3/0/z/mount/.pkginfo",
         ""},
        {{"show", "--format", "${version}", "fp", "3", "0", "evil\ncore"}, 0, "0.0.1", ""},
        {{"show", "--format", "${package}", "fp", "3", "0", "evil\ncore"}, 2, "", evil},
        {{"show", "--format", "${name}", "fp", "3", "0", "z"},
         2,
         "",
         "pkginfo: root/tmp/sw/fp/3/0/z/mount/.pkginfo: name holds a control character, which --format does not print "
         "(--json does)\n"},
        // Of two that hold one, the first printed is named.
        {{"show", "--format", "${version}|${name}", "fp", "3", "0", "z"},
         2,
         "",
         "pkginfo: root/tmp/sw/fp/3/0/z/mount/.pkginfo: version holds a control character, which --format does not "
         "print (--json does)\n"},
        {{"show", "--format", "${name}|${version}", "fp", "3", "0", "z"},
         2,
         "",
         "pkginfo: root/tmp/sw/fp/3/0/z/mount/.pkginfo: name holds a control character, which --format does not "
         "print (--json does)\n"},
        {{"show", "--format", "${path}", "root/tmp/sw/fp/3/0/tab\tbed/mount/.pkginfo"},
         2,
         "",
         "pkginfo: 'root/tmp/sw/fp/3/0/tab'$'\\t''bed/mount/.pkginfo': path holds a control character, which --format "
         "does not print (--json does)\n"},
    };
    for (const auto &c : cases) {
        const CommandResult got = run(c.args);
        EXPECT_EQ(got.status, c.status) << c.args[2];
        EXPECT_EQ(got.out, c.out) << c.args[2];
        if (!c.err.empty() || c.status == 0) {
            EXPECT_EQ(got.err, c.err) << c.args[2];
        }
    }
    // --json keeps every byte.
    EXPECT_NE(run({"list", "--json", "fp", "3"}).out.find(R"("package":"evil\ncore")"), std::string::npos);
}

TEST_F(PkginfoFormat, ExactOnAPipeAndEscapedOnATerminal)
{
    REQUIRE_PSEUDO_TERMINAL();
    const FixtureDir dir;
    const std::string file = dir.write("info", "Name: a\x9b\xc2\x9b\xe2\x80\xaez\n.Version: 1\n.CardTypes: fp\n");
    EXPECT_EQ(run_pkginfo({"show", "--format", "${name}\\n", file}).out, "a\x9b\xc2\x9b\xe2\x80\xaez\n");
    for (const char *subcommand : {"show", "list"}) {
        const Terminal terminal;
        RunOptions on_terminal;
        on_terminal.stdout_fd = terminal.slave;
        on_terminal.terminal_master = terminal.master;
        on_terminal.env = {"LC_ALL=C.UTF-8"};
        const bool show = std::string(subcommand) == "show";
        if (!show) {
            ASSERT_TRUE(lay_file("/tmp/sw/cc/0/0/x/mount/.pkginfo", "Name: a\x9b\xc2\x9b\xe2\x80\xaez\n"));
        }
        const CommandResult shown = run(show ? std::vector<std::string>{"show", "--format", "${name}\\n", file}
                                             : std::vector<std::string>{"list", "--format", "${name}\\n", "cc"},
                                        on_terminal);
        EXPECT_EQ(shown.status, 0) << subcommand << ": " << shown.err;
        EXPECT_EQ(shown.terminal, "a\\x9b\\xc2\\x9b\\xe2\\x80\\xaez\r\n") << subcommand;
    }
}

namespace {

// A format of the shapes dpkg-query reads: text with escapes, and
// placeholders of every field with widths written every way; now and then
// one that is not closed or whose width is no number.  No text makes a
// "${" of its own, which would name no field.
std::string generated_format(std::mt19937 &random)
{
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    static const char *const kText[] = {"a",    "b c", "$",   "}{", "}",   "$ {", "\\n", "\\t", "\\r",
                                        "\\\\", "\\q", "\\$", "\\", "x\\", ";",   ":",   "\\}", "\\{"};
    static const char *const kFields[] = {"path",    "type", "slot",    "subslot",
                                          "package", "name", "version", "card_types"};
    static const char *const kWidths[] = {"0",   "5",  "-5",  "+5", " 5",   "\t7",  "-0",  "0x10", "0X3", "010",
                                          "08",  "0x", "-",   "+",  "5 ",   "5x",   "2",   "-2",   "100", "-30",
                                          " -3", "",   "1;2", "07", "0x1f", "-0x4", "+-1", "--1",  "3}"};
    std::string format;
    for (std::size_t pieces = 1 + pick(6); pieces > 0; --pieces) {
        if (pick(2) == 0) {
            format += kText[pick(std::size(kText))];
            continue;
        }
        format += std::string("${") + kFields[pick(std::size(kFields))];
        if (pick(3) != 0) {
            format += std::string(";") + kWidths[pick(std::size(kWidths))];
        }
        // Not closed, it would name no field with the next placeholder's
        // name: only the last one.
        if (pieces > 1 || pick(20) != 0) {
            format += "}";
        }
    }
    return format;
}

} // namespace

// The same formats through dpkg-query, over a status file whose package
// carries the values of a package of the tree in fields of the same
// names.  Both refuse a format, or both print the same bytes.
TEST_F(PkginfoFormat, GeneratedFormatsGiveDpkgQuerysBytes)
{
    if (run_shell({"sh"}, "dpkg-query --version >/dev/null 2>&1").status != 0) {
        GTEST_SKIP() << "no dpkg-query here to hold the formats against";
    }
    // dpkg-query's own database, in the root but out of the tree.
    const std::string admin = on_disk("/.dpkg");
    ASSERT_TRUE(lay_file("/.dpkg/status", "Package: dsp-fw\n"
                                          "Status: install ok installed\n"
                                          "Version: 2.1\n"
                                          "Architecture: all\n"
                                          "Maintainer: m\n"
                                          "Description: d\n"
                                          "Path: root/tmp/sw/fp/3/0/dsp-fw/mount/.pkginfo\n"
                                          "Type: fp\n"
                                          "Slot: 3\n"
                                          "Subslot: 0\n"
                                          "Name: dsp-fw\n"
                                          "Card_types: fp\n"));
    ASSERT_TRUE(lay_file("/.dpkg/available", ""));
    ASSERT_TRUE(lay_file("/.dpkg/updates/.keep", ""));
    ASSERT_TRUE(lay_file("/.dpkg/info/.keep", ""));
    constexpr std::size_t kFormats = 400;
    // Batches that each run well within the runner's deadline under
    // emulation.
    constexpr std::size_t kBatch = 50;
    std::mt19937 random(20261225); // NOLINT(cert-msc32-c,cert-msc51-cpp): a failure must replay
    std::vector<std::string> formats;
    std::size_t agreeing = 0;
    std::size_t refused = 0;
    for (std::size_t batch = 0; batch < kFormats / kBatch; ++batch) {
        std::string script;
        for (std::size_t i = 0; i < kBatch; ++i) {
            formats.push_back(generated_format(random));
            const std::string format = sh_quoted(formats.back());
            script += "dpkg-query --admindir=" + sh_quoted(admin) + " -W -f " + format +
                      " dsp-fw 2>/dev/null; printf '\\001%s\\001' $?; pkginfo show -f " + format +
                      " fp 3 -1 dsp-fw 2>/dev/null; printf '\\001%s\\001' $?\n";
        }
        const CommandResult got = run_script({"sh"}, script);
        ASSERT_EQ(got.status, 0) << got.err;
        // Per format: dpkg-query's output and status, then pkginfo's.
        std::vector<std::string> parts;
        for (std::size_t at = 0; at <= got.out.size();) {
            const std::size_t end = std::min(got.out.find('\x01', at), got.out.size());
            parts.push_back(got.out.substr(at, end - at));
            at = end + 1;
        }
        ASSERT_GE(parts.size(), 4 * kBatch);
        for (std::size_t i = 0; i < kBatch; ++i) {
            const std::string &format = formats[formats.size() - kBatch + i];
            const std::string *part = &parts[4 * i];
            // dpkg-query refuses a format with 1, pkginfo with its usage status.
            const bool dpkg_refused = part[1] == "1";
            const bool pkginfo_refused = part[3] == "2";
            const bool agree = dpkg_refused ? pkginfo_refused && part[2].empty()
                                            : part[1] == "0" && part[3] == "0" && part[0] == part[2];
            EXPECT_TRUE(agree) << "format " << hex(format) << " '" << format << "': dpkg-query " << part[1] << " '"
                               << part[0] << "', pkginfo " << part[3] << " '" << part[2] << "'";
            agreeing += agree ? 1 : 0;
            refused += agree && dpkg_refused ? 1 : 0;
        }
    }
    EXPECT_EQ(agreeing, kFormats);
    std::printf("%zu of %zu generated formats give dpkg-query's bytes and verdict, %zu of them refused by both\n",
                agreeing, kFormats, refused);
    // Both kinds occur, or the comparison proves little.
    EXPECT_GT(refused, kFormats / 10);
    EXPECT_LT(refused, kFormats / 2);
}
