// pkginfo on a live card's tree: only regular files are read, and a FIFO,
// a device or a directory where the file should be is reported without
// ever blocking; a record is read from one file however the tree changes
// meanwhile; a package removed while list runs is passed over.
#include "fixture_dir.h"
#include "pkginfo_runner.h"
#include "private_tree.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kPackage[] = "/tmp/sw/fp/0/0/odd/mount/.pkginfo";
constexpr char kNeighbour[] = "/tmp/sw/fp/0/0/plain/mount/.pkginfo";
constexpr char kNeighbourRow[] =
    R"({"path":"/tmp/sw/fp/0/0/plain/mount/.pkginfo","type":"fp","slot":0,"subslot":0,"package":"plain","name":"plain","version":"1","card_types":"fp"})"
    "\n";

// What stands where a package's file should be, and what every subcommand
// makes of it.
struct OddFile {
    const char *label;
    std::function<bool(const std::string &path)> make;
    int status;
    const char *reason; // after the path in the message; none where it reads
};

bool regular(const std::string &path)
{
    return write_tree_file(path, "Name: linked\n.Version: 2\n.CardTypes: fp\n");
}

const OddFile kOddFiles[] = {
    {"fifo", [](const std::string &path) { return mkfifo(path.c_str(), 0644) == 0 && chmod(path.c_str(), 0644) == 0; },
     2, "not a regular file"},
    {"link_to_dev_zero", [](const std::string &path) { return symlink("/dev/zero", path.c_str()) == 0; }, 2,
     "not a regular file"},
    // What /dev/stdin is, where the system makes it: this process's input.
    {"link_to_stdin", [](const std::string &path) { return symlink("/proc/self/fd/0", path.c_str()) == 0; }, 2,
     "not a regular file"},
    {"directory",
     [](const std::string &path) { return mkdir(path.c_str(), 0755) == 0 && chmod(path.c_str(), 0755) == 0; }, 2,
     "Is a directory"},
    {"link_loop", [](const std::string &path) { return symlink(path.c_str(), path.c_str()) == 0; }, 2,
     "Too many levels of symbolic links"},
    {"dangling_link", [](const std::string &path) { return symlink("/nonexistent/.pkginfo", path.c_str()) == 0; }, 1,
     "No such file or directory"},
    {"link_to_a_file",
     [](const std::string &path) {
         return regular(path + ".real") && symlink((path + ".real").c_str(), path.c_str()) == 0;
     },
     0, nullptr},
};

std::ostream &operator<<(std::ostream &out, const OddFile &c)
{
    return out << c.label;
}

} // namespace

class PkginfoOddFiles : public testing::TestWithParam<OddFile> {
  protected:
    void SetUp() override
    {
        USE_PRIVATE_SOFTWARE_TREE();
        ASSERT_TRUE(write_tree_file(kNeighbour, "Name: plain\n.Version: 1\n.CardTypes: fp\n"));
        // The package's directories, then what stands for its file.
        ASSERT_TRUE(write_tree_file(std::string(kPackage) + ".made", ""));
        ASSERT_EQ(unlink((std::string(kPackage) + ".made").c_str()), 0);
        ASSERT_TRUE(GetParam().make(kPackage));
        ASSERT_EQ(make_private_root(&root_), "");
    }

    CommandResult run(const std::vector<std::string> &args) const
    {
        RunOptions options;
        options.root = root_;
        return run_pkginfo(args, options);
    }

    static std::string message() { return std::string("pkginfo: ") + kPackage + ": " + GetParam().reason + "\n"; }

    std::string root_;
};

TEST_P(PkginfoOddFiles, EntrySubcommandsReportItWithoutBlocking)
{
    const OddFile &c = GetParam();
    for (const std::vector<std::string> &args : {std::vector<std::string>{"name", kPackage},
                                                 {"version", "fp", "0", "0", "odd"},
                                                 {"show", kPackage},
                                                 {"show", "--json", kPackage}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const CommandResult got = run(args);
        EXPECT_EQ(got.status, c.status) << got.err;
        if (c.reason != nullptr) {
            EXPECT_EQ(got.out, "");
            EXPECT_EQ(got.err, message());
        }
    }
    // The shell form still assigns every variable.
    const CommandResult shell = run({"show", "--shell", kPackage});
    EXPECT_EQ(shell.status, c.status);
    if (c.reason != nullptr) {
        EXPECT_EQ(shell.out, "name=''\nversion=''\ncard_types=''\n");
    } else {
        EXPECT_EQ(shell.out, "name='linked'\nversion='2'\ncard_types='fp'\n");
    }
}

TEST_P(PkginfoOddFiles, ListReportsItAndGoesOn)
{
    const OddFile &c = GetParam();
    const CommandResult got = run({"list", "--json"});
    if (c.reason == nullptr) {
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.err, "");
        EXPECT_NE(got.out.find(R"("package":"odd","name":"linked")"), std::string::npos) << got.out;
        return;
    }
    // A file that is not there at all is no package: passed over.
    const bool missing = c.status == 1;
    EXPECT_EQ(got.status, missing ? 0 : 2);
    EXPECT_EQ(got.err, missing ? "" : message());
    EXPECT_EQ(got.out, kNeighbourRow);
}

INSTANTIATE_TEST_SUITE_P(Cases, PkginfoOddFiles, testing::ValuesIn(kOddFiles),
                         [](const testing::TestParamInfo<OddFile> &param) { return std::string(param.param.label); });

namespace {

// Two versions of one package's file, each entry far from the others, so
// that reading them apart takes a while: a record mixed from both is likely
// wherever the entries are not read from one open file.
std::string version_of_file(char which)
{
    const std::string filler = std::string(200, 'x') + "\n";
    std::string gap;
    for (int i = 0; i < 300; ++i) {
        gap += "Info: " + filler;
    }
    return std::string("Name: ") + which + "\n" + gap + ".Version: " + which + "\n" + gap + ".CardTypes: " + which +
           "\n";
}

// Replaces `target` by rename, with each version in turn, until stopped.
class Replacer {
  public:
    explicit Replacer(const std::string &target) : target_(target)
    {
        for (const char which : {'a', 'b'}) {
            EXPECT_TRUE(write_tree_file(target + "." + which, version_of_file(which)));
        }
        EXPECT_EQ(link((target + ".a").c_str(), target.c_str()), 0);
        thread_ = std::thread([this] {
            for (unsigned turn = 0; !stop_; ++turn) {
                const std::string next = target_ + ".next";
                if (link((target_ + (turn % 2 == 0 ? ".b" : ".a")).c_str(), next.c_str()) == 0) {
                    rename(next.c_str(), target_.c_str());
                }
            }
        });
    }
    Replacer(const Replacer &) = delete;
    Replacer &operator=(const Replacer &) = delete;
    ~Replacer()
    {
        stop_ = true;
        thread_.join();
    }

  private:
    std::string target_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

TEST(PkginfoLiveTree, EveryRecordComesFromOneFile)
{
    USE_PRIVATE_SOFTWARE_TREE();
    const Replacer replacer("/tmp/sw/fp/0/0/moving/mount/.pkginfo");
    int mixed = 0;
    for (int run = 0; run < 100; ++run) {
        const std::string show = run_pkginfo({"show", "--json", "fp", "0", "0", "moving"}).out;
        const std::string list = run_pkginfo({"list", "--json"}).out;
        for (const std::string &record : {show, list}) {
            const bool whole_a = record.find(R"("name":"a","version":"a","card_types":"a"})") != std::string::npos;
            const bool whole_b = record.find(R"("name":"b","version":"b","card_types":"b"})") != std::string::npos;
            if (!whole_a && !whole_b) {
                ++mixed;
                ADD_FAILURE() << "mixed record: " << record;
            }
        }
        if (mixed > 3) {
            break;
        }
    }
}

TEST(PkginfoLiveTree, PackagesRemovedWhileListRunsArePassedOver)
{
    USE_PRIVATE_SOFTWARE_TREE();
    constexpr int kPackages = 40;
    const auto path = [](int i) { return "/tmp/sw/cc/1/2/p" + std::to_string(i) + "/mount/.pkginfo"; };
    for (int i = 0; i < kPackages; ++i) {
        ASSERT_TRUE(write_tree_file(path(i), "Name: p\n"));
    }
    std::atomic<bool> stop{false};
    std::thread remover([&] {
        while (!stop) {
            for (int i = 0; i < kPackages; ++i) {
                unlink(path(i).c_str());
            }
            for (int i = 0; i < kPackages; ++i) {
                write_tree_file(path(i), "Name: p\n");
            }
        }
    });
    for (int run = 0; run < 100; ++run) {
        const CommandResult got = run_pkginfo({"list", "--json"});
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.err, "");
        if (got.status != 0 || !got.err.empty()) {
            break;
        }
    }
    stop = true;
    remover.join();
}
