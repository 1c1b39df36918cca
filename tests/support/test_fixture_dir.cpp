// A fixture directory goes with everything in it, wherever the process has
// moved since it was made.
#include "fixture_dir.h"
#include "private_tree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// In a private tree, /tmp shows a directory made before through a mount,
// which its path there cannot remove: a program of many tests left such
// directories behind, emptied.
TEST(FixtureDirRemoval, ADirectoryMadeBeforeAPrivateTreeIsRemovedInIt)
{
    std::optional<FixtureDir> dir;
    dir.emplace();
    dir->make_dir("below");
    dir->write("below/file", "x");
    std::string root = dir->path("");
    root.pop_back();
    const std::string name = root.substr(root.rfind('/') + 1);
    const int parent = open(temporary_directory().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(parent, 0);
    const std::string why_not = enter_private_software_tree();
    if (!why_not.empty()) {
        close(parent);
        GTEST_SKIP() << why_not;
    }
    dir.reset();
    struct stat left {};
    EXPECT_NE(fstatat(parent, name.c_str(), &left, AT_SYMLINK_NOFOLLOW), 0) << root;
    close(parent);
}
