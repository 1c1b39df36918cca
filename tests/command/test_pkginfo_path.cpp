// pkginfo path: the locator's path of every card type, by name and by
// code, and of the longest identity, whole.
#include "fixture_dir.h"
#include "pkg_utils.h"
#include "pkginfo_runner.h"
#include "private_tree.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

TEST(PkginfoPath, PathOfEveryCardTypeByNameAndCode)
{
    // The codes stand for names: 0 gives rp and 2 gives cc, while unnamed and 3 both give an empty
    // directory name, hence the doubled slash. For fp a subslot of -1 becomes 0, but cc keeps its
    // negative numbers as given. rp_bootstrap drops type, slot and subslot and ends at the single
    // file in the root.
    const struct {
        std::vector<std::string> args;
        const char *path;
    } cases[] = {
        {{"path", "rp", "1", "2", "core"}, "/tmp/sw/rp/1/2/core/mount/.pkginfo"},
        {{"path", "0", "1", "2", "core"}, "/tmp/sw/rp/1/2/core/mount/.pkginfo"},
        {{"path", "fp", "0", "-1", "core"}, "/tmp/sw/fp/0/0/core/mount/.pkginfo"},
        {{"path", "2", "-1", "-2", "core"}, "/tmp/sw/cc/-1/-2/core/mount/.pkginfo"},
        {{"path", "unnamed", "0", "0", "core"}, "/tmp/sw//0/0/core/mount/.pkginfo"},
        {{"path", "3", "2147483647", "-2147483648", "x"}, "/tmp/sw//2147483647/-2147483648/x/mount/.pkginfo"},
        {{"path", "fp", "5", "6", "rp_bootstrap"}, "/.pkginfo"},
    };
    for (const auto &c : cases) {
        const CommandResult got = run_pkginfo(c.args);
        EXPECT_EQ(got.status, 0) << c.path << ": " << got.err;
        EXPECT_EQ(got.out, std::string(c.path) + "\n");
        EXPECT_EQ(got.err, "");
    }
}

TEST(PkginfoPath, ThePathOfTheLongestIdentityIsWhole)
{
    // 255 bytes is the longest file name Linux takes, and -2147483648 is the longest int in
    // decimal, so the path comes to 305 bytes.
    const std::string name(255, 'n');
    const CommandResult got = run_pkginfo({"path", "cc", "-2147483648", "-2147483648", name});
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, "/tmp/sw/cc/-2147483648/-2147483648/" + name + "/mount/.pkginfo\n");
}
