// The tests' private tree writes below its own /tmp/sw and nowhere else.
#include "private_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(PrivateTree, WritesBelowTheTreeAndNowhereElse)
{
    USE_PRIVATE_SOFTWARE_TREE();
    // The refused rows each try another way out: a plain outside path, a sibling sharing the
    // prefix "/tmp/sw", a ".." that climbs, and a relative path. The dots in "a..b" are part of a
    // name and climb nowhere.
    const struct {
        const char *path;
        bool written;
    } cases[] = {
        {"/tmp/sw/fp/0/0/core/mount/.pkginfo", true},
        {"/tmp/sw/a..b/c", true},
        {"/tmp/private-tree-test-outside", false},
        {"/tmp/sw-private-tree-test/x", false},
        {"/tmp/sw/../private-tree-test-climbed", false},
        {"/tmp/sw/fp/../../private-tree-test-climbed", false},
        {"tmp/sw/relative", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(write_tree_file(c.path, "Name: n\n"), c.written) << c.path;
        struct stat made {};
        // A refused write must also leave no file behind.
        EXPECT_EQ(stat(c.path, &made) == 0, c.written) << c.path;
    }
}
