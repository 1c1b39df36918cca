// pkginfo list for a card's own scripts: the packages of one card type,
// one card or one subslot of it, in every form, and the shell form, whose
// lines eval turns into exactly their bytes in sh and busybox's ash.
#include "pkginfo_runner.h"
#include "private_tree.h"
#include "tree_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

// Every card type, several slots and subslots; paths sorted.
const char *const kTree[] = {
    "/tmp/sw//0/0/m/mount/.pkginfo",
    "/tmp/sw//3/0/l/mount/.pkginfo",
    "/tmp/sw/cc/-1/3/k/mount/.pkginfo",
    "/tmp/sw/cc/3/0/j/mount/.pkginfo",
    "/tmp/sw/fp/0/0/e/mount/.pkginfo",
    "/tmp/sw/fp/1/-2/n/mount/.pkginfo",
    "/tmp/sw/fp/10/0/i/mount/.pkginfo",
    "/tmp/sw/fp/3/0/f/mount/.pkginfo",
    "/tmp/sw/fp/3/0/g/mount/.pkginfo",
    "/tmp/sw/fp/3/1/h/mount/.pkginfo",
    "/tmp/sw/rp/-2147483648/-2147483648/o/mount/.pkginfo",
    "/tmp/sw/rp/0/0/a/mount/.pkginfo",
    "/tmp/sw/rp/0/1/b/mount/.pkginfo",
    "/tmp/sw/rp/3/0/c/mount/.pkginfo",
    "/tmp/sw/rp/3/2/d/mount/.pkginfo",
};

// Directories named otherwise than the locator names them.
const char *const kOffLayout[] = {
    "/tmp/sw/fp/03/0/x/mount/.pkginfo",
    "/tmp/sw/fp/3/-1/y/mount/.pkginfo",
    "/tmp/sw/03/0/z/mount/.pkginfo",
};

// The package directory names of `list --json`'s rows, in order.
std::string packages_of_json(const std::string &out)
{
    std::string packages;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // The key with its quotes and colon is 10 bytes, so `start` is the first byte of the
        // value. With the key at 20, `start` is 30: a null there is the boot file's row, otherwise
        // 30 is the opening quote and the name runs from 31 up to the next quote. That search
        // stops at an escaped quote too, so it suits only names without quotes, such as the single
        // letters of kTree.
        const std::size_t at = line.find("\"package\":");
        const std::size_t start = at + 10;
        packages += line.compare(start, 4, "null") == 0 ? "(boot)"
                                                        : line.substr(start + 1, line.find('"', start + 1) - start - 1);
        // A blank follows each name, the last one too, so the expected strings end in a blank and
        // a list with no rows gives the empty string.
        packages += ' ';
    }
    return packages;
}

// The same of the rows for people, the heading left out.
std::string packages_of_rows(const std::string &out)
{
    std::string packages;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        // The package is the fourth word of a row, after type, slot and subslot. The boot file's
        // row has its path there instead, which is how it is recognised. Splitting at whitespace
        // holds only while no column up to the package has a blank inside it.
        for (int column = 0; column < 4; ++column) {
            words >> word;
        }
        packages += (word == "root/.pkginfo" ? "(boot)" : word) + " ";
    }
    return packages;
}

} // namespace

// Lays one tree for several tests, with single-letter packages whose Name repeats the directory's
// letter and whose .Version is built from it, so that a row tells which file it came from. Tests
// that need more add their own files on cards whose lists the others do not compare, or within
// their own body.
class PkginfoCardList : public InRootTree<> {
  protected:
    void lay_out() override
    {
        for (const char *path : kTree) {
            // Takes the one byte before "/mount", so a package in kTree must have a one-letter
            // name. In "/tmp/sw/fp/3/1/h/mount/.pkginfo" the match is at 16 and byte 15 is 'h'.
            const std::string package = std::string(path).substr(std::string(path).rfind("/mount") - 1, 1);
            // Every package declares fp, those under cc, rp and the unnamed type included. A
            // filter that went by .CardTypes instead of the directory would therefore list the
            // wrong packages for cc or rp.
            ASSERT_TRUE(lay_file(path, "Name: " + package + "\n.Version: 1." + package + "\n.CardTypes: fp\n"));
        }
        for (const char *path : kOffLayout) {
            // x, y and z stand in no expected list, so a list that took "03" for slot 3, or opened
            // a directory named -1 for subslot -1, would fail.
            ASSERT_TRUE(lay_file(path, "Name: off layout\n"));
        }
    }

    // Has no .CardTypes on purpose: the shell form must still print that field, as card_types=''.
    void lay_out_root() override { ASSERT_TRUE(lay_file("/.pkginfo", "Name: rp_boot\n.Version: 9\n")); }
};

TEST_F(PkginfoCardList, EachFilterLevelListsThatCardAlone)
{
    // A card with no package at all.
    ASSERT_TRUE(lay_file("/tmp/sw/cc/9/0/not-a-package", ""));
    // A filter is up to three operands: type, slot, subslot. A type may be given by number (1
    // lists what fp does, 3 what unnamed does), and 033 is read as decimal 33, which is how the
    // message prints it. Subslot -1 lists what subslot 0 holds, f and g for fp 3, yet an absent
    // card is reported with the -1 as given. A card that exists but holds no package, cc 9, is an
    // empty list with status 0, while cc 9 1 is an error.
    const struct {
        std::vector<std::string> filter;
        // The order is that of the paths as bytes, not of the numbers: fp lists slot 0, 1, 10,
        // then 3, hence "e n i f g h ".
        const char *packages;
        // Why there is nothing to list: the card the filter names is not in
        // the tree.
        const char *absent;
    } cases[] = {
        {{}, "(boot) m l k j e n i f g h o a b c d ", ""},
        {{"fp"}, "e n i f g h ", ""},
        {{"1"}, "e n i f g h ", ""},
        {{"fp", "3"}, "f g h ", ""},
        {{"fp", "3", "0"}, "f g ", ""},
        {{"fp", "3", "-1"}, "f g ", ""},
        {{"fp", "3", "1"}, "h ", ""},
        {{"fp", "1"}, "n ", ""},
        {{"fp", "1", "-2"}, "n ", ""},
        {{"fp", "1", "0"}, "", "no card fp 1 0 in root/tmp/sw"},
        {{"fp", "1", "-1"}, "", "no card fp 1 -1 in root/tmp/sw"},
        {{"fp", "33"}, "", "no card fp 33 in root/tmp/sw"},
        {{"1", "033"}, "", "no card fp 33 in root/tmp/sw"},
        {{"rp", "-2147483648"}, "o ", ""},
        {{"rp", "-2147483648", "-2147483648"}, "o ", ""},
        {{"rp", "2147483647"}, "", "no card rp 2147483647 in root/tmp/sw"},
        {{"fp", "3", "2"}, "", "no card fp 3 2 in root/tmp/sw"},
        {{"rp", "3"}, "c d ", ""},
        {{"rp", "0", "1"}, "b ", ""},
        {{"cc"}, "k j ", ""},
        {{"cc", "-1", "3"}, "k ", ""},
        {{"cc", "9"}, "", ""},
        {{"cc", "9", "0"}, "", ""},
        {{"cc", "9", "1"}, "", "no card cc 9 1 in root/tmp/sw"},
        {{"unnamed"}, "m l ", ""},
        {{"unnamed", "3"}, "l ", ""},
        {{"3", "3", "0"}, "l ", ""},
        {{"3", "0", "0"}, "m ", ""},
        {{"unnamed", "1"}, "", "no card unnamed 1 in root/tmp/sw"},
    };
    for (const auto &c : cases) {
        std::string label = "list";
        for (const std::string &operand : c.filter) {
            label += " " + operand;
        }
        SCOPED_TRACE(label);
        const int status = *c.absent == '\0' ? 0 : 1;
        const std::string err = status == 0 ? "" : "pkginfo: " + std::string(c.absent) + "\n";
        // The format option stays at index 1, before the operands, because the steps below replace
        // it and then erase it to get the other two forms.
        std::vector<std::string> args = {"list", "--json"};
        args.insert(args.end(), c.filter.begin(), c.filter.end());
        const CommandResult json = run(args);
        EXPECT_EQ(json.status, status);
        EXPECT_EQ(json.err, err);
        EXPECT_EQ(packages_of_json(json.out), c.packages);

        args[1] = "--shell";
        const CommandResult shell = run(args);
        EXPECT_EQ(shell.status, status);
        // The status of a pipeline is that of its last command, here the loop, so pkginfo's own
        // status is taken from the direct run above. Cutting the first 4 bytes, "list", off the
        // label leaves the operands, which go into the script unquoted and so must be plain words.
        // The boot file's line sets package to '', which `:-` turns into "(boot)".
        const CommandResult evaluated = run_script(
            {"sh"}, "pkginfo list --shell" + label.substr(4) +
                        " | while IFS= read -r line; do eval \"$line\"; printf '%s ' \"${package:-(boot)}\"; "
                        "done");
        EXPECT_EQ(evaluated.out, c.packages) << shell.out;

        args.erase(args.begin() + 1);
        const CommandResult people = run(args);
        EXPECT_EQ(people.status, status);
        EXPECT_EQ(people.err, err);
        // Not even the heading where there is no card.
        if (status != 0) {
            // Compared raw, since packages_of_rows drops the first line and would give "" for a
            // lone heading as well as for no output.
            EXPECT_EQ(people.out, "");
        } else {
            EXPECT_EQ(packages_of_rows(people.out), c.packages);
        }
    }
}

// A tree without the card type, and no tree at all: nothing of a card type
// is there, while the whole list of either is empty.
class PkginfoCardListOfNoTree : public InRootTree<> {};

TEST_F(PkginfoCardListOfNoTree, AnAbsentCardTypeIsNoEmptyOne)
{
    // The unnamed type has no directory of its own, as its slots lie directly in /tmp/sw. It is
    // therefore there, and empty, whenever the tree is, while fp is absent until it has a
    // directory.
    const struct {
        RootTree tree;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {RootTree::shown, {"list"}, 0, ""},
        {RootTree::shown, {"list", "--json", "unnamed"}, 0, ""},
        {RootTree::shown, {"list", "--json", "fp"}, 1, "pkginfo: no card of type fp in root/tmp/sw\n"},
        {RootTree::shown, {"list", "--json", "0", "0"}, 1, "pkginfo: no card rp 0 in root/tmp/sw\n"},
        {RootTree::absent, {"list"}, 0, ""},
        {RootTree::absent, {"list", "--json", "unnamed"}, 1, "pkginfo: no card of type unnamed in root/tmp/sw\n"},
        {RootTree::absent, {"list", "--json", "cc", "1", "2"}, 1, "pkginfo: no card cc 1 2 in root/tmp/sw\n"},
    };
    for (const auto &c : cases) {
        if (c.tree == RootTree::shown) {
            // A fatal assertion in a helper returns only from that helper; the wrapper ends the
            // test too, so that no case runs on a half-laid tree.
            ASSERT_NO_FATAL_FAILURE(lay_out_empty());
        } else {
            ASSERT_NO_FATAL_FAILURE(lay_out_anew(c.tree));
        }
        const CommandResult got = run(c.args);
        EXPECT_EQ(got.status, c.status) << c.args.back();
        EXPECT_EQ(got.err, c.err) << c.args.back();
        // Only the plain `list` has a single argument, and only it prints the heading; the JSON
        // form of an empty list prints nothing.
        EXPECT_EQ(got.out, c.args.size() == 1 ? "TYPE     SLOT         SUBSLOT      PACKAGE               NAME"
                                                "                  VERSION           CARD TYPES\n"
                                              : "")
            << c.args.back();
    }
}

TEST_F(PkginfoCardList, ShellLinesHoldEveryFieldOfTheRow)
{
    const CommandResult got = run({"list", "--shell", "fp", "3", "1"});
    EXPECT_EQ(got.out, "path='root/tmp/sw/fp/3/1/h/mount/.pkginfo' type='fp' slot='3' subslot='1' package='h' name='h' "
                       "version='1.h' card_types='fp'\n");
    // The boot file belongs to no card; an entry that is not there is ''.
    const std::string whole = run({"list", "--shell"}).out;
    // Takes the first line with its line feed. Without any line feed, npos + 1 wraps to 0 and the
    // empty string fails the comparison.
    EXPECT_EQ(whole.substr(0, whole.find('\n') + 1), "path='root/.pkginfo' type='' slot='' subslot='' package='' "
                                                     "name='rp_boot' version='9' card_types=''\n");
}

TEST_F(PkginfoCardList, EvalOfAShellLineGivesTheExactBytesAndRunsNothing)
{
    // The scripts run in the directory that holds the test's root: what a
    // value made them run would leave a file there.
    const std::string marker = work_dir() + "/ran";
    // Crafted values and package names: quotes, expansions, blanks, bytes
    // past ASCII; every one of them a file's or a directory's.
    const struct {
        std::string package;
        std::string name;
        std::string version;
    } crafted[] = {
        {"$(touch ran)", "`touch ran`", "'; touch ran; echo '"},
        {"it's", "\"double\" \\ back", "$HOME ${x:-y} !* ? [a] ~"},
        {"tab\there", "\x01\x7f\xff\x80", " inner  blanks"},
    };
    std::string want;
    for (const auto &c : crafted) {
        // The package becomes a directory name, so a crafted one may hold neither a slash nor a
        // NUL. No .CardTypes is written, which leaves the last field of each expected line empty.
        ASSERT_TRUE(lay_file("/tmp/sw/cc/7/0/" + c.package + "/mount/.pkginfo",
                             "Name: " + c.name + "\n.Version: " + c.version + "\n"));
    }
    // `IFS=` and `-r` keep blanks and backslashes of the line as they are, and printf's %s prints
    // a value without reading escapes in it, so a changed byte can only come from the quoting or
    // from eval.
    const std::string script = "pkginfo list --shell cc 7 | while IFS= read -r line; do eval \"$line\"; "
                               "printf '%s|%s|%s|%s|%s|%s|%s|%s\\n' \"$path\" \"$type\" \"$slot\" \"$subslot\" "
                               "\"$package\" \"$name\" \"$version\" \"$card_types\"; done";
    std::vector<std::string> lines;
    for (const auto &c : crafted) {
        // Readers drop the blank that begins a value but keep those inside it, so " inner  blanks"
        // is expected as "inner  blanks", with both inner blanks.
        lines.push_back("root/tmp/sw/cc/7/0/" + c.package + "/mount/.pkginfo|cc|7|0|" + c.package + "|" + c.name + "|" +
                        c.version.substr(c.version[0] == ' ' ? 1 : 0) + "|");
    }
    // In the order of their paths, which differ first in the package.
    std::sort(lines.begin(), lines.end());
    for (const std::string &line : lines) {
        want += line + "\n";
    }
    for (const auto &shell : shells()) {
        const CommandResult got = run_script(shell, script);
        EXPECT_EQ(got.status, 0) << shell_name(shell) << ": " << got.err;
        // Compared as hex, so that control bytes and bytes that are not UTF-8 can be read in a
        // failure's message.
        EXPECT_EQ(hex(got.out), hex(want)) << shell_name(shell) << ":\n" << got.out;
        struct stat ran {};
        EXPECT_NE(stat(marker.c_str(), &ran), 0) << shell_name(shell) << " ran a value";
    }
    // Stands after the loop, so the shells that did run have already been held to the checks.
    SKIP_UNLESS_BUSYBOX_RAN();
}

TEST_F(PkginfoCardList, ANameWithALineFeedIsLeftOutOfTheShellFormAlone)
{
    ASSERT_TRUE(lay_file("/tmp/sw/fp/3/0/two\nlines/mount/.pkginfo", "Name: two\n"));
    const CommandResult shell = run({"list", "--shell", "fp", "3"});
    // The status is 2, not the 1 of an absent card, and the rows that can be printed still are: f,
    // g and h make the 3 lines counted below.
    EXPECT_EQ(shell.status, 2);
    EXPECT_EQ(shell.err,
              "pkginfo: 'root/tmp/sw/fp/3/0/two'$'\\n''lines/mount/.pkginfo': a line feed in the path, which "
              "the shell form cannot put on one line\n");
    EXPECT_EQ(shell.out.find("two"), std::string::npos) << shell.out;
    EXPECT_EQ(std::count(shell.out.begin(), shell.out.end(), '\n'), 3) << shell.out;

    const CommandResult json = run({"list", "--json", "fp", "3"});
    EXPECT_EQ(json.status, 0);
    // In the raw string \n is a backslash and an n, the JSON escape; in the form for people the
    // line feed itself is printed, so that row spans two lines.
    EXPECT_NE(json.out.find(R"("package":"two\nlines")"), std::string::npos) << json.out;
    const CommandResult people = run({"list", "fp", "3"});
    EXPECT_EQ(people.status, 0);
    EXPECT_NE(people.out.find("two\nlines"), std::string::npos) << people.out;
}
