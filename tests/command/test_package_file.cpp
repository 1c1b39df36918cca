// The command's package file, in the test's own process: opened without
// ever becoming the command's controlling terminal, read within its limit
// however the file grows, read whole in one read where it has not, and a
// failed read reported with its own errno.
#include "check.h"
#include "entries.h"
#include "files.h"
#include "fixture_dir.h"
#include "package_file.h"
#include "pseudo_terminal.h"
#include "read_faults.h"
#include "reader.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether `message` is one of pkginfo's lines ending in `reason`.
testing::AssertionResult reports(const std::string &message, const std::string &reason)
{
    const std::string tail = ": " + reason + "\n";
    if (message.compare(0, 9, "pkginfo: ") == 0 && message.size() > tail.size() &&
        message.compare(message.size() - tail.size(), tail.size(), tail) == 0 &&
        message.find('\n') == message.size() - 1) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the message is '" << message << "', not one ending in '" << tail << "'";
}

} // namespace

TEST(PkginfoPackageFile, AFailedReadIsReportedWithItsOwnErrno)
{
    const FixtureDir dir;
    const std::string small = "Name: n\n.Version: 1\n";
    const std::string large = small + std::string(10000, '#') + "\n";
    const struct {
        const char *label;
        std::string contents;
        std::size_t fail_after;
        int error;
    } cases[] = {
        {"at_once", small, 0, EIO},
        // Every byte has come; the read that would tell the end fails.
        {"after_the_last_byte", small, small.size(), EIO},
        {"in_the_middle", large, 4000, EIO},
        {"with_another_errno", large, 4000, ENOMEM},
        {"with_yet_another", small, small.size(), EISDIR},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write("info", c.contents);
        const pkginfo::PackageFile file(path.c_str());
        ASSERT_EQ(file.status(), pkginfo::kSuccess);
        pkginfo::Entries entries{};
        testing::internal::CaptureStderr();
        read_faults_arm(ReadFault::fail_after, c.fail_after, c.error);
        const pkginfo::Status status = file.read(&entries);
        read_faults_disarm();
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, pkginfo::kFailure);
        EXPECT_TRUE(reports(message, std::strerror(c.error)));
    }
}

// The size at the open is no promise: a file that grows past the limit
// before it is read is refused all the same, having been read no further.
TEST(PkginfoPackageFile, AFileThatGrowsPastTheLimitIsRefused)
{
    const FixtureDir dir;
    const std::string path = dir.write("info", "# a file about to grow\n");
    const pkginfo::PackageFile file(path.c_str());
    ASSERT_EQ(file.status(), pkginfo::kSuccess);
    ASSERT_TRUE(write_file(path, std::string(pkginfo::kFileLimit, '#') + "\nName: late\n", O_APPEND));
    pkginfo::Entries entries{};
    testing::internal::CaptureStderr();
    read_faults_arm(ReadFault::none);
    const pkginfo::Status status = file.read(&entries);
    const std::size_t reads = read_faults_disarm();
    EXPECT_EQ(status, pkginfo::kFailure);
    EXPECT_TRUE(
        reports(testing::internal::GetCapturedStderr(), "larger than 1 MiB, which no package information file is"));
    EXPECT_FALSE(entries.found[0]);
    // 1 MiB and a buffer's worth at most: not the whole file.
    EXPECT_LE(reads * pkg_reader::kReadBufferSize, pkginfo::kFileLimit + 2 * pkg_reader::kReadBufferSize);
}

// A whole file is read as it is when read: in one read where it has not
// changed since it was opened, the size taken at the open telling the end,
// and whole, or refused past the limit, where it has grown since.
TEST(PkginfoPackageFile, ReadAllTakesTheFileAsItIsWhenRead)
{
    constexpr char kStart[] = "Name: core\n.Version: 1\n";
    constexpr std::size_t kStartSize = sizeof kStart - 1;
    const struct {
        const char *what;
        ReadFault fault;
        std::size_t grown_by;
        int error;
        std::size_t reads;
    } cases[] = {
        {"as opened", ReadFault::none, 0, 0, 1},
        {"as opened, a byte a read", ReadFault::one_byte, 0, 0, kStartSize},
        {"grown since the open", ReadFault::none, 100, 0, 2},
        {"grown to the limit", ReadFault::none, pkginfo::kFileLimit - kStartSize, 0, 2},
        {"grown past the limit", ReadFault::none, pkginfo::kFileLimit - kStartSize + 1, EFBIG, 1},
    };
    static char buffer[pkginfo::kFileLimit + 1];
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const FixtureDir dir;
        const std::string path = dir.write("info", kStart);
        const pkginfo::PackageFile file(path.c_str());
        ASSERT_EQ(file.status(), pkginfo::kSuccess);
        ASSERT_TRUE(write_file(path, std::string(c.grown_by, '#'), O_APPEND));
        std::size_t length = 0;
        read_faults_arm(c.fault);
        const int error = file.read_all(buffer, &length);
        const std::size_t reads = read_faults_disarm();
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(reads, c.reads);
        if (c.error == 0) {
            EXPECT_EQ(std::string(buffer, length), kStart + std::string(c.grown_by, '#'));
        }
    }
}

// check names a file it cannot take by the code of why: one that grows
// past the limit between its open and its read is too large, never
// unreadable, and a read that fails is named by its own errno.
TEST(PkginfoPackageFile, CheckTellsARefusalByItsCodeAndAFailedReadByItsErrno)
{
    const FixtureDir dir;
    // The file the hook makes grow, as hooks take no closure.
    static std::string growing;
    growing = dir.write("grows", "Name: core\n");
    const struct {
        const char *name;
        void (*hook)(int fd);
        ReadFault fault;
        int error;
        std::string out;
    } cases[] = {
        {"grows", [](int /*fd*/) { ASSERT_TRUE(write_file(growing, std::string(pkginfo::kFileLimit, '#'), O_APPEND)); },
         ReadFault::none, 0, "grows: error: larger than 1 MiB, which no package information file is [too-large]\n"},
        {"fails", nullptr, ReadFault::fail_after, ENOLINK,
         std::string("fails: error: ") + std::strerror(ENOLINK) + " [cannot-read]\n"},
    };
    dir.write("fails", "Name: core\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path(c.name);
        // Named as the command was given it: relative to the directory.
        char *files[] = {const_cast<char *>(c.name)};
        pkginfo::Request request;
        request.files = files;
        request.file_count = 1;
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.path(".").c_str()), 0);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        read_faults_arm(c.fault, 0, c.error);
        read_faults_before_first_read(c.hook);
        const pkginfo::Status status = pkginfo::run_check(request);
        read_faults_disarm();
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(chdir(cwd), 0);
        EXPECT_EQ(status, pkginfo::kErrorFound);
        EXPECT_EQ(out, c.out);
    }
}

// A process without a controlling terminal that opens a terminal without
// O_NOCTTY takes it for one, and its caller's terminal then gets its
// signals.  In a session of its own, the child opens a terminal as a
// package file, then holds whether /dev/tty leads anywhere.
TEST(PkginfoPackageFile, ATerminalNeverBecomesTheControllingTerminal)
{
    REQUIRE_PSEUDO_TERMINAL();
    const Terminal terminal;
    const std::string name = ptsname(terminal.master);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // What it exits with, every descriptor closed first: valgrind
        // counts the child's too.
        const auto leave = [&terminal](int code, std::initializer_list<int> opened) {
            for (const int fd : opened) {
                close(fd);
            }
            close(terminal.master);
            close(terminal.slave);
            _exit(code);
        };
        if (setsid() < 0) {
            leave(4, {});
        }
        {
            const pkginfo::PackageFile file(name.c_str());
            if (file.status() != pkginfo::kFailure) {
                leave(5, {});
            }
        }
        const int controlling = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (controlling >= 0) {
            leave(1, {controlling});
        }
        // The probe itself: an open without O_NOCTTY does make it one.
        const int opened = open(name.c_str(), O_RDONLY | O_CLOEXEC);
        const int now_controlling = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
        leave(opened < 0 || now_controlling < 0 ? 3 : 0, {opened, now_controlling});
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) {
        GTEST_SKIP() << "a terminal opened here never becomes the controlling one: nothing to hold";
    }
    EXPECT_NE(WEXITSTATUS(status), 1) << "the package file made " << name << " the controlling terminal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
