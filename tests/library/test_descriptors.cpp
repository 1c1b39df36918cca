// The file's descriptor is close-on-exec and never outlives the call; any
// descriptor the system gives, 0 included, is used; a terminal read is
// never taken as the caller's controlling terminal.
#include "fixture_dir.h"
#include "reader_case.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Counts the entries of /proc/self/fd, which include ".", ".." and the descriptor opendir itself
// holds. With only 0, 1 and 2 open it gives 6, so a result means something only when compared with
// another call's.
int open_descriptors()
{
    int count = 0;
    DIR *fds = opendir("/proc/self/fd");
    while (readdir(fds) != nullptr) {
        ++count;
    }
    closedir(fds);
    return count;
}

// A descriptor of this process open on `path` other than `other`, or -1.
int descriptor_on(const std::string &path, int other)
{
    for (int fd = 0; fd < 1024; ++fd) {
        // The caller holds the same path open itself; without this skip its own descriptor could
        // be returned as the reader's.
        if (fd == other) {
            continue;
        }
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        // readlink adds no terminating NUL and gives -1 for a number that is not open, so the
        // string is built from n, and only when n is positive.
        const ssize_t n = readlink(link.c_str(), target, sizeof target);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == path) {
            return fd;
        }
    }
    return -1;
}

// The open flags /proc reports for descriptor `fd`.
long descriptor_flags(int fd)
{
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    std::string field;
    while (info >> field) {
        if (field == "flags:") {
            std::string octal;
            info >> octal;
            // The kernel prints the flags in octal; read in base 8, the bits line up with the O_
            // constants.
            return std::stol(octal, nullptr, 8);
        }
    }
    // Every bit of -1 is set, so the caller's access mode check, which wants O_RDONLY, fails if no
    // flags field was found.
    return -1;
}

} // namespace

// Each round makes three calls on each of five paths: an entry found, no entry, no file, a path
// through a regular file, and a directory. That is 15,000 calls, and an outcome that leaked once a
// round would raise the count by 1000.
TEST(Descriptors, NoneLeakOverThousandsOfCallsOnEveryOutcome)
{
    const FixtureDir dir;
    const std::string paths[] = {
        dir.write("found", "Name: n\n"),  dir.write("no_entry", "Other: x\n"), dir.path("missing"),
        dir.write("file", "") + "/below", dir.make_dir("directory"),
    };
    const int before = open_descriptors();
    for (int round = 0; round < 1000; ++round) {
        for (const std::string &path : paths) {
            char value[32];
            pkg_get_name(path.c_str(), value, sizeof value);
            pkg_get_version(path.c_str(), value, sizeof value);
            // A size of 1 has room for a terminating NUL and nothing else.
            pkg_get_card_types(path.c_str(), value, 1);
        }
    }
    EXPECT_EQ(open_descriptors(), before);
}

TEST(Descriptors, CloseOnExecWhileTheCallRuns)
{
    const FixtureDir dir;
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // The reader blocks on the FIFO until a writer comes and goes.
    auto reading = std::async(std::launch::async, [&] { return read_entry(pkg_get_name, fifo); });
    // Opening a FIFO for writing blocks until some reader opens it, so this line also waits for
    // the other thread to reach its open.
    const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);

    int fd = -1;
    // The reader's open may not have put its descriptor in the table yet when the writer's
    // returns, hence the polling: 500 tries 2 ms apart, about a second.
    for (int tries = 0; tries < 500 && fd < 0; ++tries) {
        fd = descriptor_on(fifo, writer);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ASSERT_GE(fd, 0) << "the call's descriptor was not found";
    const long flags = descriptor_flags(fd);
    EXPECT_NE(flags & O_CLOEXEC, 0) << std::oct << flags;
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY) << std::oct << flags;

    const std::string text = "Name: piped\n";
    // Nothing is written before the flags are checked: with no bytes and a writer still there, the
    // call stays blocked in its read and keeps its descriptor open.
    ASSERT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(writer);
    const ReadResult got = reading.get();
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.value, "piped");
}

TEST(Descriptors, DescriptorZeroIsAnOpenFile)
{
    // A daemon that closed its standard input gets 0 from open.
    const FixtureDir dir;
    const std::string found = dir.write("found", "Name: core\n");
    const std::string no_entry = dir.write("no_entry", "Other: x\n");
    // The copy is numbered 3 or higher, so that it does not take a standard stream's place. If 0
    // was closed from the start, this gives -1 and there is nothing to restore.
    const int saved = fcntl(0, F_DUPFD_CLOEXEC, 3);
    close(0);
    // open returns the lowest free number, which is now 0.
    const ReadResult got = read_entry(pkg_get_name, found);
    const ReadResult missing = read_entry(pkg_get_name, no_entry);
    // Must come before the dup2 below, which opens 0 again.
    const bool zero_closed_again = fcntl(0, F_GETFD) == -1;
    if (saved >= 0) {
        dup2(saved, 0);
        close(saved);
    }
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.value, "core");
    EXPECT_EQ(missing.code, ENOENT);
    EXPECT_TRUE(zero_closed_again) << "the call left descriptor 0 open";
}

TEST(Descriptors, TerminalIsNotTakenAsControllingTerminal)
{
    const int probe = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) {
        GTEST_SKIP() << "no pseudo-terminal here (posix_openpt: " << std::strerror(errno) << ")";
    }
    close(probe);
    // A session leader without a controlling terminal reads a terminal.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        // A forked child leads no process group, so setsid succeeds and leaves it with no
        // controlling terminal. In that state, opening a terminal without O_NOCTTY could acquire
        // one.
        if (setsid() < 0 || master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            _exit(3);
        }
        const std::string terminal = ptsname(master);
        // Held open so that the line written waits for the reader.
        const int held = open(terminal.c_str(), O_RDWR | O_NOCTTY);
        const char line[] = "Name: core\n";
        // The 11 bytes leave out the NUL. The line feed matters, since a terminal in its default
        // mode hands over input by whole lines.
        if (held < 0 || write(master, line, sizeof line - 1) != static_cast<ssize_t>(sizeof line - 1)) {
            _exit(3);
        }
        char value[32];
        const bool read = pkg_get_name(terminal.c_str(), value, sizeof value) == 0 && std::string(value) == "core";
        // Without a controlling terminal, opening /dev/tty fails with ENXIO; success or another
        // error counts as acquired. errno is looked at only if the open failed.
        const bool acquired = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC) >= 0 || errno != ENXIO;
        // Closed, so that a leak check of the child finds nothing open.
        close(held);
        close(master);
        // The exit code carries the verdict to the parent: 3 for failed setup, 1 for a wrong read,
        // 2 for an acquired terminal, 0 for success. _exit skips the exit handlers and buffered
        // output inherited from the parent.
        _exit(!read ? 1 : acquired ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_NE(WEXITSTATUS(status), 3) << "no pseudo-terminal to read";
    EXPECT_NE(WEXITSTATUS(status), 1) << "the terminal's line was not read as the entry";
    EXPECT_NE(WEXITSTATUS(status), 2) << "the call made the terminal the caller's controlling terminal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
