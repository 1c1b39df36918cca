// A software tree of the test's own: this process moves to a private mount
// namespace with an empty tmpfs on /tmp/sw, so that no test ever touches the
// real tree, which is live on a card.
#ifndef PKG_UTILS_TESTS_PRIVATE_TREE_H
#define PKG_UTILS_TESTS_PRIVATE_TREE_H

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// Gives the process an empty /tmp/sw of its own, a fresh one on every call;
// returns why it could not, or the empty string.  As root only the mount
// namespace is new; otherwise a user namespace that maps the caller's own
// ids comes with it.  Where there is no /tmp/sw, a private /tmp holds the
// new one and hides what the process made in /tmp before: call it first.
std::string enter_private_software_tree();

// Writes `contents` to `path` below the private tree, making its
// directories; returns false if it cannot.
bool write_tree_file(const std::string &path, const std::string &contents);

// For a fixture's SetUp: skips the test where the system allows no private
// tree, but fails it as root, where nothing should prevent one.
#define USE_PRIVATE_SOFTWARE_TREE()                                                                                    \
    do {                                                                                                               \
        const std::string why_not = enter_private_software_tree();                                                     \
        if (!why_not.empty()) {                                                                                        \
            if (geteuid() == 0) {                                                                                      \
                FAIL() << why_not;                                                                                     \
            }                                                                                                          \
            GTEST_SKIP() << why_not;                                                                                   \
        }                                                                                                              \
    } while (false)

#endif
