// Code run as an unprivileged user, for checks that permissions bind: as
// nobody when the tests run as root, else as the tests' own user.
#ifndef PKG_UTILS_TESTS_UNPRIVILEGED_H
#define PKG_UTILS_TESTS_UNPRIVILEGED_H

#include <string>

// In a child process: becomes nobody, with no supplementary groups, if it
// runs as root; false if it cannot.
bool drop_privileges();

// Why a process that dropped its privileges cannot reach `path` with
// access(2)'s `mode` (R_OK, X_OK, ...), or the empty string if it can.
std::string why_unprivileged_cannot_reach(const std::string &path, int mode);

#endif
