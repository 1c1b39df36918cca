// pkginfo --root DIR: every path the command computes or walks lies below
// DIR, as dpkg --root has it, and is printed as it lies on disk; a FILE
// operand is opened as named; a DIR that is no directory to search is a
// usage error before anything is read.  Without --root, or with --root /,
// the tree is the machine's own, which only a private tree shows a test.
#include "fixture_dir.h"
#include "pkginfo_runner.h"
#include "private_tree.h"
#include "tree_fixture.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kCore[] = "Name: core\n.Version: 4.2.1-r7\n.CardTypes: fp\n";
constexpr char kBoot[] = "Name: rp_boot\n.Version: 9\n.CardTypes: rp\n";

// A chain of directories below `dir` whose relative path is `length`
// bytes long, longer than an absolute path may be: made and removed one
// level at a time.
class DeepDir {
  public:
    DeepDir(const std::string &dir, std::size_t length)
    {
        int at = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (at >= 0 && relative_.size() < length) {
            const std::size_t left = length - relative_.size() - (relative_.empty() ? 0 : 1);
            const std::string name(std::min<std::size_t>(left, 200), 'd');
            relative_ += (relative_.empty() ? "" : "/") + name;
            names_.push_back(name);
            const int below = mkdirat(at, name.c_str(), 0700) == 0
                                  ? openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                  : -1;
            held_.push_back(at);
            at = below;
        }
        made_ = at >= 0;
        if (at >= 0) {
            close(at);
        }
    }
    DeepDir(const DeepDir &) = delete;
    DeepDir &operator=(const DeepDir &) = delete;
    ~DeepDir()
    {
        for (std::size_t i = held_.size(); i-- > 0;) {
            unlinkat(held_[i], names_[i].c_str(), AT_REMOVEDIR);
            close(held_[i]);
        }
    }

    bool made() const { return made_; }
    const std::string &relative() const { return relative_; }

  private:
    std::string relative_;
    std::vector<std::string> names_;
    std::vector<int> held_;
    bool made_ = false;
};

// Lays `file`, below `root` (deep below `dir`, where a path from the top
// would be too long), out through descriptors: its directories, and
// "Name: p"; then takes it away, leaving `root` as it was.
class DeepFile {
  public:
    DeepFile(const std::string &dir, const std::string &root, const std::string &file)
    {
        int at = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (std::size_t start = 0; at >= 0 && start < root.size();) {
            const std::size_t end = std::min(root.find('/', start), root.size());
            const int below = openat(at, root.substr(start, end - start).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(at);
            at = below;
            start = end + 1;
        }
        for (std::size_t start = 1; at >= 0;) {
            const std::size_t end = file.find('/', start);
            const std::string name = file.substr(start, end - start);
            if (end == std::string::npos) {
                const int fd = openat(at, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                made_ = fd >= 0 && write(fd, "Name: p\n", 8) == 8;
                close(fd);
                names_.push_back(name);
                held_.push_back(at);
                break;
            }
            const int below = mkdirat(at, name.c_str(), 0755) == 0
                                  ? openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                  : -1;
            names_.push_back(name);
            held_.push_back(at);
            at = below;
            start = end + 1;
        }
    }
    DeepFile(const DeepFile &) = delete;
    DeepFile &operator=(const DeepFile &) = delete;
    ~DeepFile()
    {
        for (std::size_t i = held_.size(); i-- > 0;) {
            unlinkat(held_[i], names_[i].c_str(), i + 1 == held_.size() ? 0 : AT_REMOVEDIR);
            close(held_[i]);
        }
    }

    bool made() const { return made_; }

  private:
    std::vector<std::string> names_;
    std::vector<int> held_;
    bool made_ = false;
};

} // namespace

class PkginfoRoot : public InRootTree<> {
  protected:
    void lay_out() override { ASSERT_TRUE(lay_file("/tmp/sw/fp/0/0/core/mount/.pkginfo", kCore)); }
    void lay_out_root() override
    {
        ASSERT_TRUE(lay_file("/.pkginfo", kBoot));
        // A file of the same name in the root and beside it: a FILE operand
        // is the one beside it, as named.
        ASSERT_TRUE(lay_file("/info", "Name: in the root\n"));
        ASSERT_TRUE(write_file(work_dir() + "/info", "Name: beside the root\n"));
    }

    // Runs the command in the directory that holds the root, with its own
    // --root wherever the arguments put it.
    CommandResult run_here(const std::vector<std::string> &args) const
    {
        RunOptions options;
        options.cwd = work_dir();
        return run_pkginfo(args, options);
    }
};

TEST_F(PkginfoRoot, EverySubcommandFindsTheTreeBelowIt)
{
    const std::string core = "root/tmp/sw/fp/0/0/core/mount/.pkginfo";
    const std::string absolute = root_ + "/tmp/sw/fp/0/0/core/mount/.pkginfo";
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        // Before the subcommand, and among its options.
        {{"--root", "root", "path", "fp", "0", "-1", "core"}, core + "\n"},
        {{"path", "--root", "root", "fp", "0", "-1", "core"}, core + "\n"},
        {{"path", "--root=root", "fp", "0", "-1", "core"}, core + "\n"},
        {{"--ro", "root", "version", "fp", "0", "-1", "core"}, "4.2.1-r7\n"},
        // With slashes after it, relative from where the command runs, or
        // absolute.
        {{"--root", "root/", "path", "fp", "0", "-1", "core"}, core + "\n"},
        {{"--root", "root//", "path", "fp", "0", "-1", "core"}, core + "\n"},
        {{"--root", "./root", "path", "fp", "0", "-1", "core"}, "./" + core + "\n"},
        {{"--root", root_, "path", "fp", "0", "-1", "core"}, absolute + "\n"},
        {{"--root", root_ + "/", "name", "fp", "0", "0", "core"}, "core\n"},
        // The subcommand's --root is the one taken.
        {{"--root", "/", "show", "--root", "root", "--json", "fp", "0", "-1", "core"},
         "{\"name\":\"core\",\"version\":\"4.2.1-r7\",\"card_types\":\"fp\"}\n"},
        {{"list", "--root", "root", "--format", "${path} ${name}\\n"}, "root/.pkginfo rp_boot\n" + core + " core\n"},
        {{"list", "--root", "root", "-f", "${path}\\n", "fp", "0"}, core + "\n"},
        {{"--root", "root", "list", "--json", "fp", "0", "0"},
         "{\"path\":\"" + core +
             "\",\"type\":\"fp\",\"slot\":0,\"subslot\":0,\"package\":\"core\",\"name\":\"core\","
             "\"version\":\"4.2.1-r7\",\"card_types\":\"fp\"}\n"},
        // The boot packages' file, below the root too.
        {{"--root", "root", "show", "--shell", "rp", "0", "0", "rp_boot"},
         "name='rp_boot'\nversion='9'\ncard_types='rp'\n"},
        {{"--root", "root", "path", "rp", "0", "0", "rp_boot"}, "root/.pkginfo\n"},
        {{"--root", "root", "check", "fp"}, ""},
        {{"--root", "root", "check"}, ""},
        // A FILE is opened as named.
        {{"--root", "root", "name", "info"}, "beside the root\n"},
        {{"--root", "root", "check", "--ignore", "missing-entry", "info"}, ""},
        {{"--root", "root", "name", "root/info"}, "in the root\n"},
    };
    for (const auto &c : cases) {
        std::string words;
        for (const std::string &arg : c.args) {
            words += " " + arg;
        }
        SCOPED_TRACE(words);
        const CommandResult got = run_here(c.args);
        EXPECT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.out, c.out);
        EXPECT_EQ(got.err, "");
    }
}

// What check and list find in the tree, named below the root, so that
// what they print can be opened.
TEST_F(PkginfoRoot, FindingsAndMessagesNameThePathsOnDisk)
{
    ASSERT_TRUE(lay_file("/tmp/sw/fp/0/0/broken/mount/.pkginfo", "Name: broken\n.Version: 1\n"));
    ASSERT_TRUE(lay_dir("/tmp/sw/fp/0/0/no-file"));
    const CommandResult checked = run({"check", "fp", "0"});
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.out, "root/tmp/sw/fp/0/0/broken/mount/.pkginfo:1:1: error: no .CardTypes entry [missing-entry]\n"
                           "root/tmp/sw/fp/0/0/no-file/mount/.pkginfo: error: a package's directory without its file "
                           "[missing-file]\n");
    const CommandResult absent = run({"check", "cc", "4"});
    EXPECT_EQ(absent.status, 1);
    EXPECT_EQ(absent.out, "root/tmp/sw/cc/4: error: no card cc 4 in root/tmp/sw [absent-card]\n");
    EXPECT_EQ(absent.err, "pkginfo: no card cc 4 in root/tmp/sw\n");
    const CommandResult missing = run({"version", "fp", "0", "0", "gone"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "pkginfo: root/tmp/sw/fp/0/0/gone/mount/.pkginfo: " + std::string(std::strerror(ENOENT)) + "\n");
    // A message names a path as coreutils names a file: quoted where a
    // blank would split it.
    ASSERT_TRUE(lay_dir("/a root/tmp/sw"));
    const CommandResult blank = run_here({"--root", "root/a root", "list", "cc", "4"});
    EXPECT_EQ(blank.status, 1);
    EXPECT_EQ(blank.err, "pkginfo: no card cc 4 in 'root/a root/tmp/sw'\n");
}

// A root that is not a directory to search is a usage error, said in one
// line, before anything is read: a mistyped root never looks like an empty
// tree.
// Below a root, a file's path of PATH_MAX - 1 bytes, the longest a path
// may be, is read; one a byte longer is a failure, not a file that is not
// there.
TEST_F(PkginfoRoot, APathOfTheLongestLengthBelowARoot)
{
    const std::string layout = "/tmp/sw/fp/0/0/p/mount/.pkginfo";
    const struct {
        std::size_t root_length;
        int status;
        std::string tail; // of what is printed
    } cases[] = {
        {PATH_MAX - 1 - layout.size(), 0, "p\n"},
        {PATH_MAX - layout.size(), 2, ": " + std::string(std::strerror(ENAMETOOLONG)) + "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.root_length);
        const FixtureDir place;
        const DeepDir deep(place.path("."), c.root_length);
        ASSERT_TRUE(deep.made());
        const DeepFile file(place.path("."), deep.relative(), layout);
        ASSERT_TRUE(file.made());
        RunOptions options;
        options.cwd = place.path(".");
        const CommandResult got = run_pkginfo({"--root", deep.relative(), "name", "fp", "0", "0", "p"}, options);
        EXPECT_EQ(got.status, c.status);
        const std::string &printed = c.status == 0 ? got.out : got.err;
        EXPECT_TRUE(printed.size() >= c.tail.size() &&
                    printed.compare(printed.size() - c.tail.size(), c.tail.size(), c.tail) == 0)
            << printed.substr(printed.size() > 200 ? printed.size() - 200 : 0);
    }
}

TEST_F(PkginfoRoot, ARootThatCannotBeSearchedIsAUsageError)
{
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--root", "nothing", "list"},
         "pkginfo: cannot take 'nothing' for the root: No such file or directory\npkginfo: try 'pkginfo --help'\n"},
        {{"list", "--root", "info", "fp"},
         "pkginfo: cannot take 'info' for the root: Not a directory\npkginfo: try 'pkginfo list --help'\n"},
        {{"check", "--root", "", "fp"},
         "pkginfo: cannot take '' for the root: No such file or directory\npkginfo: try 'pkginfo check --help'\n"},
        {{"--root"}, "pkginfo: option '--root' needs an argument\npkginfo: try 'pkginfo --help'\n"},
        {{"path", "--root", "root/tmp/sw/fp/0/0/core/mount/.pkginfo", "fp", "0", "0", "core"},
         "pkginfo: cannot take 'root/tmp/sw/fp/0/0/core/mount/.pkginfo' for the root: Not a directory\n"
         "pkginfo: try 'pkginfo path --help'\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        const CommandResult got = run_here(c.args);
        EXPECT_EQ(got.status, 2);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, c.err);
    }
    // One so deep that the tree's path below it would not fit a path.
    {
        const DeepDir deep(work_dir(), PATH_MAX - std::strlen("/tmp/sw"));
        ASSERT_TRUE(deep.made());
        const CommandResult got = run_here({"--root", deep.relative(), "list"});
        EXPECT_EQ(got.status, 2);
        EXPECT_EQ(got.out, "");
        const std::string tail = ": " + std::string(std::strerror(ENAMETOOLONG)) + "\npkginfo: try 'pkginfo --help'\n";
        EXPECT_TRUE(got.err.size() > tail.size() &&
                    got.err.compare(got.err.size() - tail.size(), tail.size(), tail) == 0)
            << got.err;
    }
    // One that nobody may search.
    REQUIRE_UNPRIVILEGED_RUN_ON(root_);
    ASSERT_EQ(chmod(root_.c_str(), 0600), 0);
    const CommandResult got = run_pkginfo({"--root", "root", "list"}, as_nobody(work_dir()));
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "pkginfo: cannot take 'root' for the root: " + std::string(std::strerror(EACCES)) +
                           "\npkginfo: try 'pkginfo --help'\n");
}

// The machine's own tree: the one without --root and with --root /, and
// the only one a private tree can show a test.
class PkginfoLiveRoot : public InPrivateTree<> {
  protected:
    void lay_out() override
    {
        ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/live/mount/.pkginfo", "Name: live\n.Version: 1\n.CardTypes: fp\n"));
    }
};

TEST_F(PkginfoLiveRoot, TheDefaultRootIsTheMachinesAndNothingElseIsReadBelowAnother)
{
    const std::string live = "/tmp/sw/fp/0/0/live/mount/.pkginfo";
    EXPECT_EQ(run({"list", "--format", "${path}\\n"}).out, live + "\n");
    EXPECT_EQ(run({"--root", "/", "list", "--format", "${path}\\n"}).out, live + "\n");
    EXPECT_EQ(run({"list", "--root", "//", "-f", "${path}\\n"}).out, live + "\n");
    EXPECT_EQ(run({"--root", "/", "version", "fp", "0", "0", "live"}).out, "1\n");
    // Another root, beside the live tree: nothing of the live tree is
    // read for it.
    const FixtureDir other;
    other.make_dir("tmp");
    other.make_dir("tmp/sw");
    other.make_dir("tmp/sw/fp");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"--root", other.path("."), "list", "--json"}, 0, ""},
        {{"--root", other.path("."), "list", "--json", "fp"}, 0, ""},
        {{"--root", other.path("."), "check"}, 0, ""},
        {{"--root", other.path("."), "version", "fp", "0", "0", "live"}, 1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[2]);
        const CommandResult got = run(c.args);
        EXPECT_EQ(got.status, c.status) << got.err;
        EXPECT_EQ(got.out, c.out);
    }
}
