// A software tree for a test alone.  The machine's /tmp/sw is live on a
// card, so a test that needs a tree moves its process into a mount
// namespace of its own and mounts an empty tmpfs on /tmp/sw there; the
// machine never sees it, and it vanishes with the process.  README.md in
// this directory draws the mounts.
#ifndef PKG_UTILS_TESTS_PRIVATE_TREE_H
#define PKG_UTILS_TESTS_PRIVATE_TREE_H

#include <gtest/gtest.h>
#include <string>

// Gives the process an empty /tmp/sw of its own, a fresh one on every call;
// returns why it could not, or the empty string.  Root that may mount gets
// a new mount namespace alone; anyone else a user namespace with it.  The
// new /tmp/sw lies in a new tmpfs on /tmp, into which every other entry of
// the machine's /tmp is bound: files there stay in reach, and what the
// process makes at the top of /tmp stays its own.
std::string enter_private_software_tree();

// What a private root shows at /tmp/sw: the private tree, or nothing.
enum class RootTree { shown, absent };

// Makes a root directory for the programs a test runs (RunOptions::root),
// below the private tree, which list passes over: every entry of the
// machine's / is bound into it but /.pkginfo, so that they see the machine
// as it is, but for the boot packages' file, which is the test's to write
// there or leave out.  With RootTree::absent its /tmp shows what the
// machine's does, but no /tmp/sw.  Returns why it could not, or the empty
// string; `root` receives its path.  Call it after
// enter_private_software_tree.
std::string make_private_root(std::string *root, RootTree tree = RootTree::shown);

// Writes `contents` to `path` below the private tree, making its
// directories (mode 0755; the file 0644, whatever the umask); returns false
// if it cannot, if /tmp/sw is not the private tree's latest tmpfs, or if
// `path` does not lie below /tmp/sw or holds a ".." that could climb out.
bool write_tree_file(const std::string &path, const std::string &contents);

// For a fixture's SetUp: skips the test, with the reason, where the system
// allows no private tree.
#define USE_PRIVATE_SOFTWARE_TREE()                                                                                    \
    do {                                                                                                               \
        const std::string why_not = enter_private_software_tree();                                                     \
        if (!why_not.empty()) {                                                                                        \
            GTEST_SKIP() << why_not;                                                                                   \
        }                                                                                                              \
    } while (false)

#endif
