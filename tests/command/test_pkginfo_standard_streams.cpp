// pkginfo reads nothing from its caller's standard streams: a package file
// that leads to one of them, by a link to /dev/stdin or /proc/self/fd/N, is
// refused and reported, whatever the stream is, and list goes on.
#include "files.h"
#include "fixture_dir.h"
#include "pkginfo_runner.h"
#include "private_tree.h"
#include "pseudo_terminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kSecret[] = "Name: SECRET\n.Version: SECRET\n.CardTypes: SECRET\n";

// What a standard stream of the command is, and what it makes of a
// package file that leads to it.
enum class Stream { file, pipe, terminal };

struct StreamCase {
    const char *label;
    int stream; // 0, 1 or 2
    Stream kind;
    const char *reason;
};

const StreamCase kStreamCases[] = {
    {"stdin_a_file", 0, Stream::file, "the command's standard input"},
    {"stdin_a_pipe", 0, Stream::pipe, "not a regular file"},
    {"stdin_a_terminal", 0, Stream::terminal, "not a regular file"},
    {"stdout_a_file", 1, Stream::file, "the command's standard output"},
    {"stderr_a_file", 2, Stream::file, "the command's standard error"},
};

std::ostream &operator<<(std::ostream &out, const StreamCase &c)
{
    return out << c.label;
}

// Runs `args` with the case's stream; what the program wrote to a stream
// that is a file lands in `out` or `err` as it would from a pipe.
CommandResult run_with_stream(const StreamCase &c, const std::vector<std::string> &args, const std::string &root = "",
                              const std::string &cwd = "")
{
    const FixtureDir dir;
    RunOptions options;
    options.root = root;
    options.cwd = cwd;
    int fd = -1;
    int pipe_ends[2] = {-1, -1};
    const Terminal terminal;
    switch (c.kind) {
    case Stream::file:
        fd = open(dir.write("stream", kSecret).c_str(), c.stream == 0 ? O_RDONLY : O_RDWR | O_APPEND);
        break;
    case Stream::pipe:
        // Written before the command starts, and left open: a read would
        // take the secret.
        if (pipe(pipe_ends) == 0 && write(pipe_ends[1], kSecret, sizeof kSecret - 1) > 0) {
            fd = pipe_ends[0];
        }
        break;
    case Stream::terminal:
        fd = terminal.slave;
        break;
    }
    EXPECT_GE(fd, 0) << "no stream of this kind";
    (c.stream == 0 ? options.stdin_fd : c.stream == 1 ? options.stdout_fd : options.stderr_fd) = fd;
    CommandResult got = run_pkginfo(args, options);
    if (c.kind == Stream::file && c.stream > 0) {
        std::string written;
        char chunk[4096];
        for (ssize_t n; (n = pread(fd, chunk, sizeof chunk, static_cast<off_t>(written.size()))) > 0;) {
            written.append(chunk, static_cast<std::size_t>(n));
        }
        (c.stream == 1 ? got.out : got.err) = written.substr(sizeof kSecret - 1);
    }
    if (c.kind != Stream::terminal) {
        close(fd);
    }
    if (pipe_ends[1] >= 0) {
        close(pipe_ends[1]);
    }
    return got;
}

} // namespace

class PkginfoStandardStreams : public testing::TestWithParam<StreamCase> {
  protected:
    void SetUp() override
    {
        if (GetParam().kind == Stream::terminal) {
            REQUIRE_PSEUDO_TERMINAL();
        }
    }
};

TEST_P(PkginfoStandardStreams, AFileOperandLeadingToOneIsRefused)
{
    const StreamCase &c = GetParam();
    // Named from within the fixture directory, so that the message is the
    // same whatever TMPDIR is.
    const FixtureDir dir;
    ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(c.stream)).c_str(), dir.path("link").c_str()), 0);
    for (const char *form : {"--shell", "--json"}) {
        const CommandResult got = run_with_stream(c, {"show", form, "link"}, "", dir.path("."));
        EXPECT_EQ(got.status, 2) << form;
        EXPECT_EQ(got.err, std::string("pkginfo: link: ") + c.reason + "\n") << form;
        EXPECT_EQ(got.out.find("SECRET"), std::string::npos) << form << ": " << got.out;
    }
}

TEST_P(PkginfoStandardStreams, AListedPackageLeadingToOneIsReportedAndListGoesOn)
{
    USE_PRIVATE_SOFTWARE_TREE();
    const StreamCase &c = GetParam();
    const std::string package = "/tmp/sw/fp/3/0/linked/mount/.pkginfo";
    ASSERT_TRUE(write_tree_file("/tmp/sw/fp/3/0/plain/mount/.pkginfo", "Name: plain\n"));
    ASSERT_TRUE(write_tree_file(package + ".made", ""));
    ASSERT_EQ(unlink((package + ".made").c_str()), 0);
    ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(c.stream)).c_str(), package.c_str()), 0);
    const CommandResult got = run_with_stream(c, {"list", "--shell", "fp", "3"});
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.err, "pkginfo: " + package + ": " + c.reason + "\n");
    EXPECT_EQ(got.out, "path='/tmp/sw/fp/3/0/plain/mount/.pkginfo' type='fp' slot='3' subslot='0' package='plain' "
                       "name='plain' version='' card_types=''\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, PkginfoStandardStreams, testing::ValuesIn(kStreamCases),
                         [](const testing::TestParamInfo<StreamCase> &param) {
                             return std::string(param.param.label);
                         });

// With a standard stream closed, the package file may be opened on its
// descriptor, and is still read.
TEST(PkginfoStandardStreams, AFileOpenedWhereAStreamWasClosedIsRead)
{
    const FixtureDir dir;
    const std::string file = sh_quoted(dir.write("info", "Name: core\n"));
    for (const char *closing : {"<&-", "2>&-"}) {
        const CommandResult got = run_shell({"sh"}, "pkginfo name " + file + " " + closing);
        EXPECT_EQ(got.status, 0) << closing;
        EXPECT_EQ(got.out, "core\n") << closing;
    }
    EXPECT_EQ(run_shell({"sh"}, "pkginfo name " + file + " >&-").status, 2) << "no standard output to write to";
}

// A file is the command's stream where its device and its inode are both
// the stream's: on two file systems of their own, the first file of each
// has the same inode number.
TEST(PkginfoStandardStreams, AStreamIsKnownByItsDeviceAndItsInodeBoth)
{
    USE_PRIVATE_SOFTWARE_TREE();
    for (const char *dir : {"/tmp/sw/a", "/tmp/sw/b"}) {
        ASSERT_EQ(mkdir(dir, 0755), 0) << dir;
        if (mount("tmpfs", dir, "tmpfs", 0, "mode=0755") != 0) {
            GTEST_SKIP() << "cannot mount a file system of its own on " << dir << ": " << std::strerror(errno);
        }
    }
    for (const char *path : {"/tmp/sw/a/info", "/tmp/sw/b/info", "/tmp/sw/a/other"}) {
        ASSERT_TRUE(write_file(path, std::string("Name: ") + path + "\n")) << path;
    }
    struct stat a {};
    struct stat b {};
    ASSERT_EQ(stat("/tmp/sw/a/info", &a), 0);
    ASSERT_EQ(stat("/tmp/sw/b/info", &b), 0);
    if (a.st_ino != b.st_ino) {
        GTEST_SKIP() << "the file systems here number their inodes apart: inode " << a.st_ino << " and " << b.st_ino;
    }
    ASSERT_NE(a.st_dev, b.st_dev);
    const int in = open("/tmp/sw/a/info", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    const struct {
        const char *path;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"/tmp/sw/b/info", 0, "/tmp/sw/b/info\n", ""},
        {"/tmp/sw/a/other", 0, "/tmp/sw/a/other\n", ""},
        {"/tmp/sw/a/info", 2, "", "pkginfo: /tmp/sw/a/info: the command's standard input\n"},
    };
    for (const auto &c : cases) {
        RunOptions options;
        options.stdin_fd = in;
        const CommandResult got = run_pkginfo({"name", c.path}, options);
        EXPECT_EQ(got.status, c.status) << c.path;
        EXPECT_EQ(got.out, c.out) << c.path;
        EXPECT_EQ(got.err, c.err) << c.path;
    }
    close(in);
}
