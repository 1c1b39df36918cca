// The runner leaves no process behind, however the program it runs ends:
// what a script started is killed with it, what outlives the deadline is
// killed at it, and the program dies with the test's process.
#include "fixture_dir.h"
#include "pkginfo_runner.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Whether the process `pid` still runs: neither gone nor a zombie.
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    const std::size_t state = line.rfind(')') + 2;
    return state < line.size() && line[state] != 'Z' && line[state] != 'X';
}

// Waits up to `seconds` for `pid` to stop running; whether it did.  What
// is killed ends at once; the wait only gives a busy machine its time.
bool ends_within(pid_t pid, int seconds)
{
    for (int tenths = 0; tenths < 10 * seconds; ++tenths) {
        if (!running(pid)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return !running(pid);
}

pid_t pid_in(const std::string &text)
{
    return static_cast<pid_t>(std::stol(text));
}

} // namespace

TEST(Runner, WhatAScriptLeftRunningIsKilledWithIt)
{
    const CommandResult got = run_shell({"sh"}, "sleep 300 >/dev/null 2>&1 & echo $!");
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_TRUE(ends_within(pid_in(got.out), 10)) << "the script's sleep outlived it";
}

TEST(Runner, WhatOutlivesTheDeadlineIsKilledAtIt)
{
    RunOptions options;
    options.deadline = std::chrono::seconds(1);
    const CommandResult got = run_shell({"sh"}, "sleep 300 & echo $!; exec sleep 300", options);
    EXPECT_EQ(got.status, -1);
    EXPECT_NE(got.err.find("[killed after 1 s]"), std::string::npos) << got.err;
    EXPECT_TRUE(ends_within(pid_in(got.out), 10)) << "the script's sleep outlived the deadline";
}

// A test's process that dies takes its program along: here a child of the
// test runs the program, and is killed while the program runs.
TEST(Runner, TheProgramDiesWithTheTestsProcess)
{
    const FixtureDir dir;
    const std::string pid_file = dir.path("pid");
    const pid_t tester = fork();
    ASSERT_GE(tester, 0);
    if (tester == 0) {
        run_shell({"sh"}, "echo $$ > " + sh_quoted(pid_file) + ".new && mv " + sh_quoted(pid_file) + ".new " +
                              sh_quoted(pid_file) + " && exec sleep 300");
        _exit(0);
    }
    std::string pid;
    for (int tenths = 0; tenths < 300 && pid.empty(); ++tenths) {
        std::ifstream(pid_file) >> pid;
        if (pid.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    kill(tester, SIGKILL);
    int status = 0;
    waitpid(tester, &status, 0);
    ASSERT_FALSE(pid.empty()) << "the program never started";
    EXPECT_TRUE(ends_within(pid_in(pid), 10)) << "the program outlived the test's process";
}
