// End to end: locate a package's information file in the real software tree
// and read its entries through the located path.
#include "pkg_utils.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Lays out directories below /tmp/sw and removes, on destruction, exactly
// those it created.
class TreeLayout {
  public:
    TreeLayout(const TreeLayout &) = delete;
    TreeLayout &operator=(const TreeLayout &) = delete;
    // Declaring the copy constructor, even as deleted, suppresses the implicit default one.
    TreeLayout() = default;
    ~TreeLayout()
    {
        // Files go first because rmdir removes only empty directories; those then go newest first,
        // so a child precedes its parent.
        for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
            unlink(it->c_str());
        }
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
            rmdir(it->c_str());
        }
    }

    void make_dirs(const std::string &path)
    {
        // Starting at 1 skips the root slash. "/tmp/sw/fp" yields "/tmp", "/tmp/sw" and, once find
        // returns npos, the whole path.
        for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
            const std::string dir = path.substr(0, slash);
            if (mkdir(dir.c_str(), 0755) == 0) {
                created_.push_back(dir);
            } else {
                // A directory that already exists is not recorded, so the destructor leaves it
                // alone. On another error ASSERT_EQ returns from this function only; the caller
                // needs ASSERT_NO_FATAL_FAILURE to stop the test.
                ASSERT_EQ(errno, EEXIST) << dir;
            }
            if (slash == std::string::npos) {
                break;
            }
        }
    }

    void write(const std::string &path, const std::string &contents)
    {
        // The temporary stream closes at the end of the statement, so the contents are written out
        // before a reader opens the file.
        std::ofstream(path, std::ios::binary) << contents;
        files_.push_back(path);
    }

  private:
    std::vector<std::string> created_;
    std::vector<std::string> files_;
};

std::string unique_package()
{
    // The process id separates test processes running at once; the time separates a later run that
    // gets the same id.
    return "road_test_" + std::to_string(getpid()) + "_" + std::to_string(time(nullptr));
}

} // namespace

TEST(TypicalRoad, LocateThenReadEveryEntry)
{
    const std::string package = unique_package();
    const std::string dir = "/tmp/sw/fp/0/0/" + package + "/mount";
    TreeLayout tree;
    ASSERT_NO_FATAL_FAILURE(tree.make_dirs(dir));
    tree.write(dir + "/.pkginfo", "Name: " + package + "\n.Version: 3.1.4\n.CardTypes: fp cc\n");

    char path[256];
    pkg_get_pkginfo_path(1, 0, -1, package.c_str(), path, sizeof path);
    ASSERT_EQ(std::string(path), dir + "/.pkginfo");

    char value[256];
    EXPECT_EQ(pkg_get_name(path, value, sizeof value), 0);
    EXPECT_EQ(std::string(value), package);
    EXPECT_EQ(pkg_get_version(path, value, sizeof value), 0);
    EXPECT_STREQ(value, "3.1.4");
    EXPECT_EQ(pkg_get_card_types(path, value, sizeof value), 0);
    EXPECT_STREQ(value, "fp cc");
}

TEST(TypicalRoad, PackageNotInstalledGivesEnoent)
{
    const std::string package = unique_package() + "_absent";
    char path[256];
    pkg_get_pkginfo_path(1, 0, -1, package.c_str(), path, sizeof path);
    // The prefilled text shows that the reader empties the buffer even when it fails.
    char value[256] = "untouched";
    EXPECT_EQ(pkg_get_version(path, value, sizeof value), ENOENT);
    EXPECT_STREQ(value, "");
}

TEST(TypicalRoad, RejectedNameGivesEnoentFromEveryReader)
{
    char path[256];
    // What this call leaves in path is not checked here; the test only requires that no reader
    // finds a file through it.
    pkg_get_pkginfo_path(1, 0, -1, "../../etc", path, sizeof path);
    char value[256] = "untouched";
    for (auto reader : {pkg_get_name, pkg_get_version, pkg_get_card_types}) {
        EXPECT_EQ(reader(path, value, sizeof value), ENOENT);
        EXPECT_STREQ(value, "");
    }
}
