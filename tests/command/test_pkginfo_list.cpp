// pkginfo on a software tree laid out as on a card, every card type in it,
// and directories that do not fit the layout: every subcommand by package
// identity, and list in both forms, with the boot packages' file and
// without, and with one thing at a time it cannot read.  The tree lies in
// a root of the test's own, which the command is pointed at with --root.
#include "files.h"
#include "pkg_utils.h"
#include "pkginfo_runner.h"
#include "private_tree.h"
#include "resource_limits.h"
#include "tree_fixture.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each pair is a path below the test's root and the file's contents. The name core occurs under
// three types with different versions, so a lookup in the wrong place shows. The last path has no
// type directory at all and is the "unnamed" type. Its .CardTypes is there but empty, which must
// stay distinct from net's missing one.
const char *const kPackages[][2] = {
    {"/tmp/sw/rp/0/0/core/mount/.pkginfo", "Name: core\n.Version: 1.0\n.CardTypes: rp\n"},
    {"/tmp/sw/fp/0/0/core/mount/.pkginfo", "Name: core\n.Version: 4.2.1-r7\n.CardTypes: fp cc\n"},
    {"/tmp/sw/fp/0/0/core-utils/mount/.pkginfo", "Name: core-utils\n.Version: 2\n.CardTypes: fp\n"},
    {"/tmp/sw/fp/1/-2/net/mount/.pkginfo", "Name: net\nDescription: no version\n"},
    {"/tmp/sw/cc/-1/3/db/mount/.pkginfo", ".CardTypes: cc\n.Version: 7\nName: db\n"},
    {"/tmp/sw/0/0/core/mount/.pkginfo", "Name: core\n.Version: 0.9\n.CardTypes: \n"},
};

// Not where the locator leads: passed over by list.
const char *const kOffLayout[] = {
    "/tmp/sw/fp/01/0/lead/mount/.pkginfo",
    "/tmp/sw/fp/0/-1/none/mount/.pkginfo",
    "/tmp/sw/fp/x/0/word/mount/.pkginfo",
    "/tmp/sw/fp/0/0/rp_boot_x/mount/.pkginfo",
    "/tmp/sw/zz/0/0/type/mount/.pkginfo",
    "/tmp/sw/unnamed/0/0/literal/mount/.pkginfo",
    "/tmp/sw/fp/0/0/nomount/other/.pkginfo",
    "/tmp/sw/fp/0/0/core/.pkginfo",
    "/tmp/sw/fp/2147483648/0/big/mount/.pkginfo",
    // Numbers the locator writes otherwise, for a package that is there.
    "/tmp/sw/fp/00/0/core/mount/.pkginfo",
    "/tmp/sw/fp/0/-1/core/mount/.pkginfo",
};

// The rows list prints, in order.
const char *const kJsonRows[] = {
    R"({"path":"root/tmp/sw//0/0/core/mount/.pkginfo","type":"unnamed","slot":0,"subslot":0,"package":"core","name":"core","version":"0.9","card_types":""})",
    R"({"path":"root/tmp/sw/cc/-1/3/db/mount/.pkginfo","type":"cc","slot":-1,"subslot":3,"package":"db","name":"db","version":"7","card_types":"cc"})",
    R"({"path":"root/tmp/sw/fp/0/0/core-utils/mount/.pkginfo","type":"fp","slot":0,"subslot":0,"package":"core-utils","name":"core-utils","version":"2","card_types":"fp"})",
    R"({"path":"root/tmp/sw/fp/0/0/core/mount/.pkginfo","type":"fp","slot":0,"subslot":0,"package":"core","name":"core","version":"4.2.1-r7","card_types":"fp cc"})",
    R"({"path":"root/tmp/sw/fp/1/-2/net/mount/.pkginfo","type":"fp","slot":1,"subslot":-2,"package":"net","name":"net","version":null,"card_types":null})",
    R"({"path":"root/tmp/sw/rp/0/0/core/mount/.pkginfo","type":"rp","slot":0,"subslot":0,"package":"core","name":"core","version":"1.0","card_types":"rp"})",
};

// Each column is its widest intended value and two blanks: 9 for the type ("unnamed" is 7), 13 for
// slot and subslot (-2147483648 is 11), 22 for the two names (20 bytes) and 18 for the version.
// The gap after VERSION runs on across the break between the two literals.
constexpr char kHeading[] =
    "TYPE     SLOT         SUBSLOT      PACKAGE               NAME                  VERSION      "
    "     CARD TYPES\n";

// The same rows for people, each value where its heading is, and no blank
// after the last one.
constexpr char kPeopleRows[] =
    "unnamed  0            0            core                  core                  0.9\n"
    "cc       -1           3            db                    db                    7                 cc\n"
    "fp       0            0            core-utils            core-utils            2                 fp\n"
    "fp       0            0            core                  core                  4.2.1-r7          fp cc\n"
    "fp       1            -2           net                   net                   -                 -\n"
    "rp       0            0            core                  core                  1.0               rp\n";

constexpr char kBootFile[] = "Name: rp_boot\n.Version: 1.0-boot\n.CardTypes: rp\n";
// The boot packages' file lies outside the card layout, so its type, slot, subslot and package are
// null and not empty strings or zeros.
constexpr char kBootJson[] =
    R"({"path":"root/.pkginfo","type":null,"slot":null,"subslot":null,"package":null,"name":"rp_boot","version":"1.0-boot","card_types":"rp"})";
// With no package to name, the PACKAGE column shows the file's path, and the columns before it a
// dash.
constexpr char kBootRow[] =
    "-        -            -            root/.pkginfo         rp_boot               1.0-boot     "
    "     rp\n";

// Returns a fresh vector each time, so a test may insert or drop rows to build what it expects.
std::vector<std::string> json_rows()
{
    return {std::begin(kJsonRows), std::end(kJsonRows)};
}

} // namespace

class PkginfoList : public InRootTree<> {
  protected:
    // The packages above, and a root without a boot file.
    void lay_out() override
    {
        // The paths given to lay_file start at the test's root, while pkginfo's output shows the
        // same files with "root" in front. A failed ASSERT returns from this function at once and
        // leaves the tree half laid.
        for (const auto &package : kPackages) {
            ASSERT_TRUE(lay_file(package[0], package[1])) << package[0];
        }
        // These files are readable and have a Name, so one that list wrongly took in would appear
        // as an extra row and break the exact comparisons.
        for (const char *path : kOffLayout) {
            ASSERT_TRUE(lay_file(path, "Name: off layout\n")) << path;
        }
        // A plain file where a package directory goes: list says nothing of it, but asking for
        // that package by identity fails with "Not a directory" and status 2.
        ASSERT_TRUE(lay_file("/tmp/sw/fp/0/0/plain_file", "Name: not a directory\n"));
    }
};

TEST_F(PkginfoList, EntriesByPackageIdentity)
{
    // Several cases ask for subslot -1 and get the file laid under 0, while -2 and a slot of -1
    // are used as directory names unchanged. A type may also be a number: 1 finds fp's core.
    // Status 1 stands for a missing file or entry, 2 for a path that cannot be followed. A null
    // `err` means the messages are not compared.
    const struct {
        std::vector<std::string> args;
        int status;
        const char *out;
        const char *err;
    } cases[] = {
        {{"name", "fp", "0", "-1", "core"}, 0, "core\n", ""},
        {{"version", "fp", "0", "-1", "core"}, 0, "4.2.1-r7\n", ""},
        {{"card-types", "1", "0", "0", "core"}, 0, "fp cc\n", ""},
        {{"version", "rp", "0", "0", "core"}, 0, "1.0\n", ""},
        {{"version", "cc", "-1", "3", "db"}, 0, "7\n", ""},
        {{"version", "unnamed", "0", "-1", "core"}, 0, "0.9\n", ""},
        {{"card-types", "unnamed", "0", "0", "core"}, 0, "\n", ""},
        {{"version", "fp", "1", "-2", "net"},
         1,
         "",
         "pkginfo: root/tmp/sw/fp/1/-2/net/mount/.pkginfo: no .Version entry\n"},
        {{"version", "fp", "0", "0", "absent"},
         1,
         "",
         "pkginfo: root/tmp/sw/fp/0/0/absent/mount/.pkginfo: No such file or directory\n"},
        {{"show", "fp", "0", "-1", "core"}, 0, "name        core\nversion     4.2.1-r7\ncard types  fp cc\n", ""},
        {{"show", "--shell", "cc", "-1", "3", "db"}, 0, "name='db'\nversion='7'\ncard_types='cc'\n", ""},
        {{"show", "--json", "unnamed", "0", "0", "core"},
         0,
         "{\"name\":\"core\",\"version\":\"0.9\",\"card_types\":\"\"}\n",
         ""},
        {{"show", "--json", "fp", "1", "-2", "net"},
         1,
         "{\"name\":\"net\",\"version\":null,\"card_types\":null}\n",
         "pkginfo: root/tmp/sw/fp/1/-2/net/mount/.pkginfo: no .Version entry\n"
         "pkginfo: root/tmp/sw/fp/1/-2/net/mount/.pkginfo: no .CardTypes entry\n"},
        {{"show", "fp", "1", "-2", "net"}, 1, "name        net\nversion\ncard types\n", nullptr},
        {{"show", "--shell", "fp", "0", "0", "absent"}, 1, "name=''\nversion=''\ncard_types=''\n", nullptr},
        {{"show", "fp", "0", "0", "absent"}, 1, "", nullptr},
        {{"name", "fp", "0", "0", "plain_file"},
         2,
         "",
         "pkginfo: root/tmp/sw/fp/0/0/plain_file/mount/.pkginfo: Not a directory\n"},
    };
    for (const auto &c : cases) {
        const CommandResult got = run(c.args);
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " ...");
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, c.out);
        if (c.err != nullptr) {
            EXPECT_EQ(got.err, c.err);
        }
    }
}

TEST_F(PkginfoList, ListJsonHasEveryPackageOfTheLayoutSortedByPath)
{
    // The unnamed type's empty directory name leaves "sw//0/0" in the path, and that row comes
    // first because '/' sorts before the letters of "cc", "fp" and "rp".
    const CommandResult got = run({"list", "--json"});
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(lines_of(got.out), json_rows());
}

TEST_F(PkginfoList, ListForPeopleHasOneAlignedRowAPackage)
{
    const CommandResult got = run({"list"});
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.err, "");
    // The whole output is compared as one string, so a stray blank at a line's end or a missing
    // last newline fails as well.
    EXPECT_EQ(got.out, std::string(kHeading) + kPeopleRows);
}

TEST_F(PkginfoList, ListColumnsHoldAnyIntAndNamesOfUpTo20Bytes)
{
    std::vector<std::string> names;
    for (std::size_t length = 11; length <= 20; ++length) {
        // Length 11 gives ten p's and a 1, length 20 nineteen p's and a 0, so the names are
        // distinct and each one's last digit shows whether its end was cut. The directories are
        // the lowest and the highest int, the widest values the number columns must take.
        names.push_back(std::string(length - 1, 'p') + std::to_string(length % 10));
        ASSERT_TRUE(lay_file("/tmp/sw/rp/-2147483648/2147483647/" + names.back() + "/mount/.pkginfo",
                             "Name: " + names.back() + "\n.Version: 1\n.CardTypes: rp\n"));
    }
    const std::vector<std::string> lines = lines_of(run({"list"}).out);
    // One heading, the six packages of the layout and the ten added here make 17 lines. This has
    // to stop the test when it fails, since lines[0] is read below.
    ASSERT_EQ(lines.size(), 1 + std::size(kJsonRows) + names.size());
    for (const std::string &line : lines) {
        EXPECT_NE(line.back(), ' ') << "'" << line << "'";
        // rfind with position 0 asks whether the line starts with this text. The prefix is 35
        // bytes, 9 + 13 + 13, so matching it already proves the first three columns aligned; the
        // other rows are checked only for trailing blanks.
        if (line.rfind("rp       -2147483648  2147483647   ", 0) == 0) {
            // Each value starts where its heading does.
            const std::string &heading = lines[0];
            for (const char *column : {"PACKAGE", "NAME", "VERSION", "CARD TYPES"}) {
                // For PACKAGE this is 35, for NAME 57, for VERSION 79 and for CARD TYPES 97. A
                // blank just before that place and none at it mean the value starts exactly there:
                // a longer value to the left would run into the first, a shorter padding would
                // move the second.
                const std::size_t at = heading.find(column);
                EXPECT_NE(line[at], ' ') << column << " in '" << line << "'";
                EXPECT_EQ(line[at - 1], ' ') << column << " in '" << line << "'";
            }
        }
    }
}

TEST_F(PkginfoList, BootFileComesFirst)
{
    ASSERT_TRUE(lay_file("/.pkginfo", kBootFile));
    const CommandResult json = run({"list", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    std::vector<std::string> want = json_rows();
    // The boot file's row goes before the sorted ones, and the other rows must be unchanged by it.
    want.insert(want.begin(), kBootJson);
    EXPECT_EQ(lines_of(json.out), want);

    const CommandResult people = run({"list"});
    EXPECT_EQ(people.out, std::string(kHeading) + kBootRow + kPeopleRows);
    // A package name that begins with rp_boot is answered from the root's own .pkginfo, whatever
    // card is named: here there is no slot 3 of fp in the tree. The layout's rp_boot_x directory
    // is passed over by list for the same reason.
    EXPECT_EQ(run({"version", "fp", "3", "-1", "rp_bootstrap"}).out, "1.0-boot\n");
    EXPECT_EQ(run({"show", "--shell", "0", "0", "0", "rp_boot"}).out,
              "name='rp_boot'\nversion='1.0-boot'\ncard_types='rp'\n");
}

TEST_F(PkginfoList, ListReportsOneFailureAtATimeAndGoesOn)
{
    const struct {
        const char *label;
        // Runs on a freshly laid tree and breaks one thing in it. It captures the fixture, since
        // on_disk turns a path of the layout into the real one.
        std::function<void()> make;
        const char *err;  // after "pkginfo: "
        const char *gone; // the rows missing, by path prefix
    } cases[] = {
        {"unreadable type directory", [this] { chmod(on_disk("/tmp/sw/cc").c_str(), 0); },
         "root/tmp/sw/cc: Permission denied", "root/tmp/sw/cc/"},
        {"unreadable slot directory", [this] { chmod(on_disk("/tmp/sw/fp/1").c_str(), 0); },
         "root/tmp/sw/fp/1: Permission denied", "root/tmp/sw/fp/1/"},
        {"unreadable subslot directory", [this] { chmod(on_disk("/tmp/sw/fp/0/0").c_str(), 0); },
         "root/tmp/sw/fp/0/0: Permission denied", "root/tmp/sw/fp/0/0/"},
        {"unreadable package directory", [this] { chmod(on_disk("/tmp/sw/rp/0/0/core").c_str(), 0); },
         "root/tmp/sw/rp/0/0/core/mount/.pkginfo: Permission denied", "root/tmp/sw/rp/"},
        {"unreadable file", [this] { chmod(on_disk("/tmp/sw/fp/0/0/core/mount/.pkginfo").c_str(), 0); },
         "root/tmp/sw/fp/0/0/core/mount/.pkginfo: Permission denied", "root/tmp/sw/fp/0/0/core/"},
        {"a FIFO for the file",
         [this] {
             // mkfifo fails on a path that exists, so the regular file has to go first.
             unlink(on_disk("/tmp/sw/cc/-1/3/db/mount/.pkginfo").c_str());
             mkfifo(on_disk("/tmp/sw/cc/-1/3/db/mount/.pkginfo").c_str(), 0644);
             // The umask may take bits from the mode given to mkfifo, so it is set again. The
             // unprivileged reader must have permission, or the message would be about that and
             // not about the kind of file.
             chmod(on_disk("/tmp/sw/cc/-1/3/db/mount/.pkginfo").c_str(), 0644);
         },
         "root/tmp/sw/cc/-1/3/db/mount/.pkginfo: not a regular file", "root/tmp/sw/cc/"},
        {"a directory for the file",
         [this] {
             // As with the FIFO, the file makes way first and the mode is set again after the
             // umask has had its say.
             unlink(on_disk("/tmp/sw/fp/1/-2/net/mount/.pkginfo").c_str());
             mkdir(on_disk("/tmp/sw/fp/1/-2/net/mount/.pkginfo").c_str(), 0755);
             chmod(on_disk("/tmp/sw/fp/1/-2/net/mount/.pkginfo").c_str(), 0755);
         },
         "root/tmp/sw/fp/1/-2/net/mount/.pkginfo: Is a directory", "root/tmp/sw/fp/1/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Every case needs the whole tree back: a mode of 0 or a replaced file from the case
        // before would add a second message and lose more rows.
        ASSERT_NO_FATAL_FAILURE(lay_out_anew());
        c.make();
        REQUIRE_UNPRIVILEGED_RUN_ON(on_disk("/tmp/sw"));
        // Mode bits do not hold root back, so the command runs as an unprivileged user; otherwise
        // the unreadable cases would list everything.
        const CommandResult got = run({"list", "--json"}, as_nobody());
        // The status is 2 although the remaining rows are printed: one failure marks the run but
        // does not end it.
        EXPECT_EQ(got.status, 2);
        EXPECT_EQ(got.err, std::string("pkginfo: ") + c.err + "\n");
        std::vector<std::string> want;
        for (const std::string &row : json_rows()) {
            // The key and its opening quote are part of what is searched for, so `gone` matches
            // only at the start of a path. For "root/tmp/sw/fp/0/0/" the rows of core-utils and
            // core are dropped, and net under fp/1 stays.
            if (row.find(std::string("\"path\":\"") + c.gone) == std::string::npos) {
                want.push_back(row);
            }
        }
        EXPECT_EQ(lines_of(got.out), want);
    }
}

// What the layout has no place for, or has nothing in, is passed over
// without a message.
TEST_F(PkginfoList, ListPassesOverWhatIsNoPartOfTheLayout)
{
    ASSERT_TRUE(lay_file("/tmp/sw/fp/7", "a plain file where a slot directory goes\n"));
    ASSERT_TRUE(lay_file("/tmp/sw/rp/0/5", "a plain file where a subslot directory goes\n"));
    // Laying a file and unlinking it leaves its directories behind, here a subslot directory with
    // no package in it.
    ASSERT_TRUE(lay_file("/tmp/sw/cc/4/0/.made", ""));
    ASSERT_EQ(unlink(on_disk("/tmp/sw/cc/4/0/.made").c_str()), 0);
    // The same one level up: a slot directory without a subslot.
    ASSERT_TRUE(lay_file("/tmp/sw/rp/9/.made", ""));
    ASSERT_EQ(unlink(on_disk("/tmp/sw/rp/9/.made").c_str()), 0);
    const CommandResult got = run({"list", "--json"});
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(lines_of(got.out), json_rows());
}

// A row ends with its last value: empty ones after it leave no blanks.
TEST_F(PkginfoList, ARowEndsWithItsLastValue)
{
    // An entry with nothing or only blanks after the colon has an empty value and is not missing,
    // so the row shows no dash for it.
    ASSERT_TRUE(lay_file("/tmp/sw/fp/9/0/bare/mount/.pkginfo", "Name: bare\n.Version:\n.CardTypes:  \n"));
    const CommandResult got = run({"list", "fp", "9"});
    EXPECT_EQ(got.status, 0);
    // The name is the last value that is not empty, so not even the padding of its own column
    // follows it.
    EXPECT_EQ(lines_of(got.out).back(), "fp       9            0            bare                  bare");
}

TEST_F(PkginfoList, ABootFileThatIsNoRegularFileIsReported)
{
    // Opening a FIFO for reading normally waits for a writer, and there is none, so a pkginfo that
    // opened this as it would a file could hang here instead of reporting it.
    ASSERT_EQ(mkfifo(on_disk("/.pkginfo").c_str(), 0644), 0);
    ASSERT_EQ(chmod(on_disk("/.pkginfo").c_str(), 0644), 0);
    const CommandResult got = run({"list", "--json"});
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.err, "pkginfo: root/.pkginfo: not a regular file\n");
    // The packages are still listed after the boot file has failed.
    EXPECT_EQ(lines_of(got.out), json_rows());
}

TEST_F(PkginfoList, NoTreeListsNothingAndATreeThatIsNoDirectoryFails)
{
    // A root without a software tree is an ordinary state: status 0, no message, no JSON rows, and
    // for people the heading alone.
    ASSERT_NO_FATAL_FAILURE(lay_out_anew(RootTree::absent));
    const CommandResult none = run({"list", "--json"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "");
    EXPECT_EQ(run({"list"}).out, kHeading);

    // This works because the tree is absent at this point, which leaves the path free for a plain
    // file.
    ASSERT_TRUE(lay_file("/tmp/sw", "not a directory\n"));
    // Nothing printed before the message: not even the heading.
    const CommandResult file = run({"list"});
    EXPECT_EQ(file.status, 2);
    EXPECT_EQ(file.out, "");
    EXPECT_EQ(file.err, "pkginfo: root/tmp/sw: Not a directory\n");
    // Narrowing the list to one card does not change the message: it names the tree, where the
    // trouble is, and not the card's directory below it.
    EXPECT_EQ(run({"list", "fp", "3"}).err, "pkginfo: root/tmp/sw: Not a directory\n");
}

// A file where a card's directory belongs is neither that card, listed
// empty, nor a card that is not there: the tree is broken there.
TEST_F(PkginfoList, AFileWhereACardBelongsIsNoCard)
{
    ASSERT_NO_FATAL_FAILURE(lay_out_empty());
    // Two levels are broken, a slot directory here and a whole type directory below, so that list
    // can be asked about each by itself.
    ASSERT_TRUE(lay_file("/tmp/sw/fp/3", "not a directory\n"));
    ASSERT_TRUE(lay_file("/tmp/sw/cc", "not a directory\n"));
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"list", "fp", "3"}, "pkginfo: root/tmp/sw/fp/3: Not a directory\n"},
        {{"list", "--json", "fp", "3", "0"}, "pkginfo: root/tmp/sw/fp/3/0: Not a directory\n"},
        {{"list", "--shell", "cc"}, "pkginfo: root/tmp/sw/cc: Not a directory\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        const CommandResult got = run(c.args);
        EXPECT_EQ(got.status, 2);
        // Stdout stays empty in the form for people too: a heading with no rows would look like a
        // card without packages.
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, c.err);
    }
}

TEST_F(PkginfoList, EmptyTreeListsNothing)
{
    // Here the tree is there with nothing in it, and the result must be the same as for no tree at
    // all.
    ASSERT_NO_FATAL_FAILURE(lay_out_empty());
    const CommandResult empty = run({"list", "--json"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.err, "");
    EXPECT_EQ(empty.out, "");
}

TEST_F(PkginfoList, OrderIsByPathWhateverTheOrderOfCreation)
{
    // Names with a byte past ASCII, a quote, and prefixes of each other.
    const std::vector<std::string> names = {"a",    "a-b",     "a.b", "ab", "caf\xc3\xa9",
                                            "cafe", "q\"uote", "Z",   "z",  "\xc3\xa9t\xc3\xa9"};
    // Directories may be read back in an order that depends on their creation, so the same names
    // are laid forwards and then backwards. EXPECT is used inside because a failed ASSERT returns
    // without a value, which a lambda returning a string does not allow.
    const auto listing = [&](bool reversed) {
        // Without a clean start the second round would find the first one's directories in place,
        // and the order of creation would not change.
        lay_out_empty();
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string &name = names[reversed ? names.size() - 1 - i : i];
            EXPECT_TRUE(lay_file("/tmp/sw/fp/0/0/" + name + "/mount/.pkginfo", "Name: " + name + "\n"));
        }
        return run({"list", "--json"}).out;
    };
    const std::string forward = listing(false);
    EXPECT_EQ(listing(true), forward);
    std::vector<std::string> packages;
    for (const std::string &line : lines_of(forward)) {
        // `"package":"` is 11 bytes long, so this is where the value begins. It is cut out up to
        // the next key without undoing the JSON escapes, which is why the quote in q"uote is
        // expected with its backslash.
        const std::size_t at = line.find("\"package\":\"") + 11;
        packages.push_back(line.substr(at, line.find("\",\"name\"") - at));
    }
    // Byte order of the paths: "a-b/" < "a.b/" < "a/" < "ab/", and a byte
    // past ASCII after every ASCII one, as unsigned.
    EXPECT_EQ(packages, (std::vector<std::string>{"Z", "a-b", "a.b", "a", "ab", "cafe", "caf\xc3\xa9", "q\\\"uote", "z",
                                                  "\xc3\xa9t\xc3\xa9"}));
    EXPECT_NE(forward.find(R"({"path":"root/tmp/sw/fp/0/0/q\"uote/mount/.pkginfo","type":"fp","slot":0,"subslot":0,)"
                           R"("package":"q\"uote","name":"q\"uote","version":null,"card_types":null})"),
              std::string::npos)
        << forward;
}

// A descriptor left open for each package would run out long before the
// end of a large tree.
TEST_F(PkginfoList, ListOfManyPackagesUnderALowDescriptorLimit)
{
    // Far more than the 64 descriptors to spare, so even one kept open for each package would use
    // them up.
    constexpr int kMany = 300;
    for (int i = 0; i < kMany; ++i) {
        ASSERT_TRUE(lay_file("/tmp/sw/cc/7/0/p" + std::to_string(1000 + i) + "/mount/.pkginfo", "Name: p\n"));
    }
    // 64 above the descriptors this process has, which the shell may
    // inherit.
    const int highest = highest_open_descriptor();
    ASSERT_GE(highest, 0) << "cannot list /proc/self/fd";
    // The limit is set in the shell, and pkginfo inherits it. The pipeline's status would be that
    // of wc, so stderr and the count are checked instead: the shell form prints one line a package
    // and no heading, which makes 300. If ulimit failed, nothing would run and the count would be
    // missing.
    const CommandResult got =
        run_script({"sh"}, "ulimit -n " + std::to_string(highest + 64) + " && pkginfo list --shell cc 7 | wc -l");
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, std::to_string(kMany) + "\n");
}
