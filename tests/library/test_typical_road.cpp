// End to end: locate a package's information file in a software tree laid
// out as on a card, and read its entries through the located path.
#include "pkg_utils.h"
#include "private_tree.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

// The tests write to absolute paths under /tmp/sw, not to a fixture directory, so the private tree
// must be in place before a test body starts.
class TypicalRoad : public testing::Test {
  protected:
    void SetUp() override { USE_PRIVATE_SOFTWARE_TREE(); }
};

TEST_F(TypicalRoad, LocateThenReadEveryEntry)
{
    const std::string file = "/tmp/sw/fp/0/0/core/mount/.pkginfo";
    ASSERT_TRUE(write_tree_file(file, "Name: core\n.Version: 3.1.4\n.CardTypes: fp cc\n"));

    char path[256];
    // The third argument, -1, comes out as 0 in the path: 0 and -1 give "0/0", where 1 and 2 in
    // the next test give "1/2".
    pkg_get_pkginfo_path(PKG_CARD_FP, 0, -1, "core", path, sizeof path);
    // An assertion, since the reads below mean nothing through a wrong path.
    ASSERT_EQ(std::string(path), file);

    char value[256];
    EXPECT_EQ(pkg_get_name(path, value, sizeof value), 0);
    EXPECT_STREQ(value, "core");
    EXPECT_EQ(pkg_get_version(path, value, sizeof value), 0);
    EXPECT_STREQ(value, "3.1.4");
    EXPECT_EQ(pkg_get_card_types(path, value, sizeof value), 0);
    EXPECT_STREQ(value, "fp cc");
}

TEST_F(TypicalRoad, EveryCardTypeHasItsDirectory)
{
    const struct {
        int card_type;
        const char *file;
    } cases[] = {
        {PKG_CARD_RP, "/tmp/sw/rp/1/2/core/mount/.pkginfo"},
        {PKG_CARD_FP, "/tmp/sw/fp/1/2/core/mount/.pkginfo"},
        {PKG_CARD_CC, "/tmp/sw/cc/1/2/core/mount/.pkginfo"},
        {PKG_CARD_UNNAMED, "/tmp/sw/1/2/core/mount/.pkginfo"},
    };
    // All four files exist before the first is read, and each holds its own path as its version. A
    // path built for the wrong card type would therefore read successfully but return another
    // file's path.
    for (const auto &c : cases) {
        ASSERT_TRUE(write_tree_file(c.file, std::string(".Version: ") + c.file + "\n"));
    }
    for (const auto &c : cases) {
        char path[256];
        char value[256];
        pkg_get_pkginfo_path(c.card_type, 1, 2, "core", path, sizeof path);
        EXPECT_EQ(pkg_get_version(path, value, sizeof value), 0) << path;
        EXPECT_STREQ(value, c.file);
    }
}

TEST_F(TypicalRoad, PackageNotInstalledGivesEnoent)
{
    ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/core/mount/.pkginfo", ".Version: 1\n"));
    char path[256];
    // The missing name starts with the installed one, so a match on the prefix "core" alone would
    // show up as a success.
    pkg_get_pkginfo_path(PKG_CARD_FP, 0, -1, "core_absent", path, sizeof path);
    char value[256] = "untouched";
    EXPECT_EQ(pkg_get_version(path, value, sizeof value), ENOENT);
    EXPECT_STREQ(value, "");
}

TEST_F(TypicalRoad, RejectedNameGivesEnoentFromEveryReader)
{
    char path[256];
    // What the locator leaves in `path` for this name is not checked directly, only that each
    // reader turns it into ENOENT and an empty value.
    pkg_get_pkginfo_path(PKG_CARD_FP, 0, -1, "../../etc", path, sizeof path);
    char value[256] = "untouched";
    for (auto reader : {pkg_get_name, pkg_get_version, pkg_get_card_types}) {
        EXPECT_EQ(reader(path, value, sizeof value), ENOENT);
        EXPECT_STREQ(value, "");
    }
}
