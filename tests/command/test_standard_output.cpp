// The command's standard output, in the test's own process, through a
// stand-in for write() on descriptor 1: a short write resumes where it
// stopped, the errno kept is the first failed write's, whatever failed
// after it, and rows go out a buffer at a time from a buffer of no heap's.
#include "standard_output.h"
#ifndef PKG_UTILS_TESTS_SANITIZED
#include "alloc_tally.h"
#endif

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// What a write to descriptor 1 does while the stand-in is armed: writes
// at most `most` bytes, or fails with `error`.  Past the last step, the
// last one holds.
struct Step {
    std::size_t most;
    int error;
};

bool armed = false;
std::vector<Step> steps;
std::size_t taken = 0;
std::string written;

// The bytes of `texts`, each printed to the command's stdout and flushed,
// or, without `flush_each`, flushed once at the end, that a stand-in takes
// as `script` says, and the errno the stream kept.
struct Printed {
    std::string written;
    int error;
};

Printed print_through(const std::vector<std::string> &texts, std::vector<Step> script, bool flush_each = true)
{
    std::FILE *const saved = stdout;
    pkginfo::open_standard_output();
    steps = std::move(script);
    taken = 0;
    written.clear();
    armed = true;
    for (const std::string &text : texts) {
        std::fputs(text.c_str(), stdout);
        if (flush_each) {
            std::fflush(stdout);
        }
    }
    std::fflush(stdout);
    armed = false;
    std::FILE *const ours = stdout;
    stdout = saved;
    std::fclose(ours);
    return {written, pkginfo::standard_output_error()};
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library names them reserved-style
extern "C" ssize_t write(int fd, const void *buf, size_t count)
{
    if (!armed || fd != STDOUT_FILENO) {
        return static_cast<ssize_t>(syscall(SYS_write, fd, buf, count));
    }
    const Step step = steps[std::min(taken++, steps.size() - 1)];
    if (step.error != 0) {
        errno = step.error;
        return -1;
    }
    const std::size_t wrote = std::min(count, step.most);
    written.append(static_cast<const char *>(buf), wrote);
    return static_cast<ssize_t>(wrote);
}

TEST(PkginfoStandardOutput, AShortWriteResumesWhereItStopped)
{
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += "row " + std::to_string(i) + "\n";
    }
    for (const std::size_t most : {std::size_t{1}, std::size_t{3}, std::size_t{4095}}) {
        const Printed got = print_through({text}, {{most, 0}});
        EXPECT_EQ(got.written, text) << most << " bytes a write";
        EXPECT_EQ(got.error, 0);
    }
    // Interrupted, it writes on.
    const Printed interrupted = print_through({text}, {{0, EINTR}, {5, 0}});
    EXPECT_EQ(interrupted.written, text);
    EXPECT_EQ(interrupted.error, 0);
}

// A failed write is kept for the run, so this comes after the test above,
// which needs none yet.
TEST(PkginfoStandardOutput, TheErrnoKeptIsTheFirstFailedWrites)
{
    // A full pipe that will not block says EAGAIN; once its reader is
    // gone, EPIPE, to the rows printed after.
    const Printed got =
        print_through({std::string(100, 'x'), std::string(100, 'y')}, {{10, 0}, {0, EAGAIN}, {0, EPIPE}});
    EXPECT_EQ(got.error, EAGAIN) << std::strerror(got.error);
    EXPECT_EQ(taken, 3U) << "the rows after the failure were not written";
    EXPECT_EQ(got.written, std::string(10, 'x'));
}

// Rows go out a buffer at a time, as stdio buffers descriptor 1, not a
// write each.
TEST(PkginfoStandardOutput, RowsGoOutABufferAtATime)
{
    std::vector<std::string> rows;
    std::size_t bytes = 0;
    for (int i = 0; i < 2000; ++i) {
        rows.push_back("row " + std::to_string(i) + "\n");
        bytes += rows.back().size();
    }
    const Printed got = print_through(rows, {{std::size_t{1} << 30, 0}}, false);
    EXPECT_EQ(got.written.size(), bytes);
    EXPECT_EQ(taken, (bytes + BUFSIZ - 1) / BUFSIZ) << bytes << " bytes";
}

// Its buffer is none of the heap's: opening it allocates the stream alone.
TEST(PkginfoStandardOutput, ItsBufferIsNoneOfTheHeaps)
{
#ifdef PKG_UTILS_TESTS_SANITIZED
    GTEST_SKIP() << "the sanitizers own malloc, which the tally replaces";
#else
    std::FILE *const saved = stdout;
    steps = {{std::size_t{1} << 30, 0}};
    armed = true;
    alloc_tally_start();
    pkginfo::open_standard_output();
    std::fputs("row\n", stdout);
    const AllocTally opened = alloc_tally_stop();
    std::FILE *const ours = stdout;
    stdout = saved;
    std::fclose(ours);
    armed = false;
    EXPECT_LT(opened.bytes, std::size_t{BUFSIZ});
#endif
}
