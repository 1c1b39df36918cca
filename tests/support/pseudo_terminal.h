// A pseudo-terminal for a program the tests run, with its master end to
// read back what the program showed.
#ifndef PKG_UTILS_TESTS_PSEUDO_TERMINAL_H
#define PKG_UTILS_TESTS_PSEUDO_TERMINAL_H

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

struct Terminal {
    int master = -1;
    int slave = -1;
    Terminal()
    {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            master = slave = -1;
        }
    }
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;
    ~Terminal()
    {
        close(master);
        close(slave);
    }
};

// Skips the test where the system gives no pseudo-terminal.
#define REQUIRE_PSEUDO_TERMINAL()                                                                                      \
    do {                                                                                                               \
        const Terminal probe;                                                                                          \
        if (probe.master < 0) {                                                                                        \
            GTEST_SKIP() << "no pseudo-terminal here (openpty: " << std::strerror(errno) << ")";                       \
        }                                                                                                              \
    } while (false)

#endif
