// A software tree of the test's own: this process moves to a private mount
// namespace with an empty tmpfs on /tmp/sw, so that no test ever touches the
// real tree, which is live on a card.
#ifndef PKG_UTILS_TESTS_PRIVATE_TREE_H
#define PKG_UTILS_TESTS_PRIVATE_TREE_H

#include <gtest/gtest.h>
#include <string>

// Gives the process an empty /tmp/sw of its own, a fresh one on every call;
// returns why it could not, or the empty string.  As root only the mount
// namespace is new where the system allows; otherwise a user namespace
// comes with it.  Where there is no /tmp/sw, a private /tmp holds the new
// one: every entry of the real /tmp is bound into it, so that what lies
// there stays in reach, and what the process makes at the top of /tmp
// afterwards stays private.
std::string enter_private_software_tree();

// Writes `contents` to `path` below the private tree, making its
// directories (mode 0755; the file 0644, whatever the umask); returns false
// if it cannot.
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
