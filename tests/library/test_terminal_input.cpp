// A terminal's input that has ended is read no further: once a read gives
// 0, the end of the input, the reader returns, where a terminal would make
// another read wait for more input that may never come.
#include "pkg_utils.h"
#include "pseudo_terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

TEST(TerminalInput, AnEndedInputIsReadNoFurther)
{
    REQUIRE_PSEUDO_TERMINAL();
    const struct {
        const char *label;
        // What is typed: lines, then the end-of-file character at a line's
        // start (or twice after a line without its line feed), which makes
        // one read give 0; one more would wait.
        std::string typed;
        int (*read)(const char *, char *, size_t);
        int code;
    } cases[] = {
        {"an entry missing", "Name: core\n\x04", pkg_get_version, ENOENT},
        {"an entry missing after a line without its line feed", "Name: core\x04\x04", pkg_get_version, ENOENT},
        {"an entry ending the input", ".Version: 1\nName: core\x04\x04", pkg_get_name, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const Terminal terminal;
        const char *slave = ptsname(terminal.master);
        ASSERT_NE(slave, nullptr);
        const std::string path = slave;
        ASSERT_EQ(write(terminal.master, c.typed.data(), c.typed.size()), static_cast<ssize_t>(c.typed.size()));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child reads by the path alone, as a caller does.
            close(terminal.master);
            close(terminal.slave);
            alarm(10);
            char value[64];
            _exit(c.read(path.c_str(), value, sizeof value) == c.code ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << "the reader waited on past the input's end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}
