// pkginfo on a software tree laid out as on a card, every card type in it,
// and directories that do not fit the layout: every subcommand by package
// identity, and list in both forms.
#include "pkg_utils.h"
#include "pkginfo_runner.h"
#include "private_tree.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each row is a path and the file's text, and either must fit 63 characters and the closing NUL.
// Three packages are named core, each with its own version, so the version that comes back tells
// which file was read: 1.0 is rp's, 4.2.1-r7 is fp's and 0.9 is that of the unnamed type, whose
// path has no type directory. A package added here also needs its row in kJsonRows and in the
// aligned listing's test.
const char kPackages[][2][64] = {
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

// The rows list prints after any boot file's, in order.
const char *const kJsonRows[] = {
    R"({"path":"/tmp/sw//0/0/core/mount/.pkginfo","type":"unnamed","slot":0,"subslot":0,"package":"core","name":"core","version":"0.9","card_types":""})",
    R"({"path":"/tmp/sw/cc/-1/3/db/mount/.pkginfo","type":"cc","slot":-1,"subslot":3,"package":"db","name":"db","version":"7","card_types":"cc"})",
    R"({"path":"/tmp/sw/fp/0/0/core-utils/mount/.pkginfo","type":"fp","slot":0,"subslot":0,"package":"core-utils","name":"core-utils","version":"2","card_types":"fp"})",
    R"({"path":"/tmp/sw/fp/0/0/core/mount/.pkginfo","type":"fp","slot":0,"subslot":0,"package":"core","name":"core","version":"4.2.1-r7","card_types":"fp cc"})",
    R"({"path":"/tmp/sw/fp/1/-2/net/mount/.pkginfo","type":"fp","slot":1,"subslot":-2,"package":"net","name":"net","version":null,"card_types":null})",
    R"({"path":"/tmp/sw/rp/0/0/core/mount/.pkginfo","type":"rp","slot":0,"subslot":0,"package":"core","name":"core","version":"1.0","card_types":"rp"})",
};

// A last line without its newline still counts, a blank line is kept as an empty string, and empty
// text gives no lines at all.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Runs of blanks count as one separator, so column padding drops out. A cell of two words gives
// two, as "fp cc" does, and an empty cell gives none.
std::vector<std::string> words_of(const std::string &line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// This looks at the root directory, outside /tmp/sw, so the answer depends on the machine. The
// list tests ask it whether to expect a row ahead of the tree's own.
bool boot_file_exists()
{
    return access("/.pkginfo", F_OK) == 0;
}

} // namespace

class PkginfoTree : public testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no test goes on with a tree half
    // laid out.
    void SetUp() override
    {
        // This has to come before the writes, whose paths are absolute ones under /tmp/sw.
        USE_PRIVATE_SOFTWARE_TREE();
        for (const auto &package : kPackages) {
            ASSERT_TRUE(write_tree_file(package[0], package[1])) << package[0];
        }
        for (const char *path : kOffLayout) {
            ASSERT_TRUE(write_tree_file(path, "Name: off layout\n")) << path;
        }
        // A regular file where a package's directory would stand: list has to pass over it without
        // a row and without a message.
        ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/plain_file", "Name: not a directory\n"));
    }
};

TEST_F(PkginfoTree, EntriesByPackageIdentity)
{
    // A null err leaves standard error unchecked. Subslot -1 is expected to reach the package in
    // subslot 0, while -2 is a directory of its own, and type 1 reaches the same package as fp. A
    // missing entry or file gives status 1, and show still prints the entries it has.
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
         "pkginfo: /tmp/sw/fp/1/-2/net/mount/.pkginfo: no .Version entry\n"},
        {{"version", "fp", "0", "0", "absent"},
         1,
         "",
         "pkginfo: /tmp/sw/fp/0/0/absent/mount/.pkginfo: No such file or directory\n"},
        {{"show", "fp", "0", "-1", "core"}, 0, "name        core\nversion     4.2.1-r7\ncard types  fp cc\n", ""},
        {{"show", "--shell", "cc", "-1", "3", "db"}, 0, "name='db'\nversion='7'\ncard_types='cc'\n", ""},
        {{"show", "--json", "unnamed", "0", "0", "core"},
         0,
         "{\"name\":\"core\",\"version\":\"0.9\",\"card_types\":\"\"}\n",
         ""},
        {{"show", "--json", "fp", "1", "-2", "net"},
         1,
         "{\"name\":\"net\",\"version\":null,\"card_types\":null}\n",
         "pkginfo: /tmp/sw/fp/1/-2/net/mount/.pkginfo: no .Version entry\n"
         "pkginfo: /tmp/sw/fp/1/-2/net/mount/.pkginfo: no .CardTypes entry\n"},
        {{"show", "fp", "1", "-2", "net"}, 1, "name        net\nversion\ncard types\n", nullptr},
        {{"show", "--shell", "fp", "0", "0", "absent"}, 1, "", nullptr},
    };
    for (const auto &c : cases) {
        const CommandResult got = run_pkginfo(c.args);
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " ...");
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, c.out);
        // Comparing a std::string with a null pointer would be undefined, so the null has to be
        // caught first.
        if (c.err != nullptr) {
            EXPECT_EQ(got.err, c.err);
        }
    }
}

TEST_F(PkginfoTree, ListJsonHasEveryPackageOfTheLayoutSortedByPath)
{
    const CommandResult got = run_pkginfo({"list", "--json"});
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.err, "");
    std::vector<std::string> lines = lines_of(got.out);
    if (boot_file_exists()) {
        ASSERT_FALSE(lines.empty());
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The prefix stops before the name, since what follows comes from the
        // machine's own file.
        EXPECT_EQ(lines[0].rfind(R"({"path":"/.pkginfo","type":null,"slot":null,"subslot":null,"package":null,)", 0),
                  0U)
            << lines[0];
        lines.erase(lines.begin());
    }
    // The whole list is compared, so a row too many, such as one from kOffLayout, fails as a
    // missing one does. The order is by the bytes of the full path: core-utils/ comes before core/
    // because '-' sorts before '/', and for the same reason the unnamed type's "//0" comes before
    // "/cc".
    EXPECT_EQ(lines, std::vector<std::string>(std::begin(kJsonRows), std::end(kJsonRows)));
}

TEST_F(PkginfoTree, ListForPeopleHasOneAlignedRowAPackage)
{
    const CommandResult got = run_pkginfo({"list"});
    EXPECT_EQ(got.status, 0) << got.err;
    std::vector<std::string> lines = lines_of(got.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(words_of(lines[0]),
              (std::vector<std::string>{"TYPE", "SLOT", "SUBSLOT", "PACKAGE", "NAME", "VERSION", "CARD", "TYPES"}));
    lines.erase(lines.begin());
    if (boot_file_exists()) {
        ASSERT_FALSE(lines.empty());
        // The boot file's path is expected under PACKAGE, as the fourth word. With fewer words
        // at() throws, which fails the test instead of reading past the end.
        EXPECT_EQ(words_of(lines[0]).at(3), "/.pkginfo");
        lines.erase(lines.begin());
    }
    // The order is that of kJsonRows. The first row ends after its version because its card types
    // are empty, while net's two missing entries each show as "-".
    const std::vector<std::vector<std::string>> rows = {
        {"unnamed", "0", "0", "core", "core", "0.9"},
        {"cc", "-1", "3", "db", "db", "7", "cc"},
        {"fp", "0", "0", "core-utils", "core-utils", "2", "fp"},
        {"fp", "0", "0", "core", "core", "4.2.1-r7", "fp", "cc"},
        {"fp", "1", "-2", "net", "net", "-", "-"},
        {"rp", "0", "0", "core", "core", "1.0", "rp"},
    };
    // The loop below indexes lines by the rows expected, so a different count has to stop the test
    // here.
    ASSERT_EQ(lines.size(), rows.size()) << got.out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(words_of(lines[i]), rows[i]) << lines[i];
    }
    // Aligned: each value starts where its heading does.
    const std::string heading = lines_of(got.out)[0];
    for (const char *column : {"SLOT", "PACKAGE", "VERSION"}) {
        // The first match for SLOT is the column itself, as SUBSLOT comes after it. TYPE could not
        // be added to these columns: it starts at 0, and at - 1 would wrap around.
        const std::size_t at = heading.find(column);
        for (const std::string &line : lines) {
            // This guards both reads below, and also fails if the heading was not found, since
            // npos exceeds any line's length.
            ASSERT_GT(line.size(), at);
            EXPECT_NE(line[at], ' ') << column << " in '" << line << "'";
            // The blank before the value shows that nothing from the column to its left runs into
            // it.
            EXPECT_EQ(line[at - 1], ' ') << column << " in '" << line << "'";
        }
    }
}

TEST_F(PkginfoTree, ListReportsWhatItCannotReadAndGoesOn)
{
    const std::string why_not = why_no_unprivileged_run("/tmp/sw/fp/0/0/core/mount/.pkginfo");
    if (!why_not.empty()) {
        GTEST_SKIP() << why_not;
    }
    // One file and one whole directory are closed off. For the directory a single message is
    // expected, naming /tmp/sw/cc and nothing beneath it.
    ASSERT_EQ(chmod("/tmp/sw/fp/0/0/core/mount/.pkginfo", 0), 0);
    ASSERT_EQ(chmod("/tmp/sw/cc", 0), 0);
    RunOptions unprivileged;
    // Mode bits do not hold root back, so as root the command would read both and report nothing.
    unprivileged.unprivileged = true;
    const CommandResult got = run_pkginfo({"list", "--json"}, unprivileged);
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.err, std::string("pkginfo: /tmp/sw/cc: ") + std::strerror(EACCES) + "\n" +
                           "pkginfo: /tmp/sw/fp/0/0/core/mount/.pkginfo: " + std::strerror(EACCES) + "\n");
    std::vector<std::string> want(std::begin(kJsonRows), std::end(kJsonRows));
    // The later index goes first: erasing cc first would move fp's core from 3 to 2, and this line
    // would then remove net.
    want.erase(want.begin() + 3); // fp/0/0/core
    want.erase(want.begin() + 1); // cc
    std::vector<std::string> lines = lines_of(got.out);
    // Erasing from an empty vector is undefined, hence the second condition; the comparison below
    // then reports the missing rows.
    if (boot_file_exists() && !lines.empty()) {
        lines.erase(lines.begin());
    }
    EXPECT_EQ(lines, want);
}

TEST_F(PkginfoTree, EmptyTreeListsNothing)
{
    // A fresh, empty tree on top of the one SetUp laid out.
    USE_PRIVATE_SOFTWARE_TREE();
    const CommandResult empty = run_pkginfo({"list", "--json"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.err, "");
    // The output as a whole need not be empty, because a boot file on this machine may still have
    // its row.
    EXPECT_EQ(empty.out.find("/tmp/sw"), std::string::npos) << empty.out;
}
