// pkginfo reads only regular files, up to a size no real one reaches: a
// FIFO, a device, a directory or a file too large where a package's file
// should be is reported without ever blocking, and list goes on.
#include "files.h"
#include "fixture_dir.h"
#include "pkginfo_runner.h"
#include "private_tree.h"
#include "resource_limits.h"
#include "tree_fixture.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kPackage[] = "/tmp/sw/fp/0/0/odd/mount/.pkginfo";
// The same, as the command names it below the test's root.
constexpr char kPrinted[] = "root/tmp/sw/fp/0/0/odd/mount/.pkginfo";
constexpr char kNeighbour[] = "/tmp/sw/fp/0/0/plain/mount/.pkginfo";
constexpr char kNeighbourRow[] =
    R"({"path":"root/tmp/sw/fp/0/0/plain/mount/.pkginfo","type":"fp","slot":0,"subslot":0,"package":"plain","name":"plain","version":"1","card_types":"fp"})"
    "\n";

// What stands where a package's file should be, made at a path on disk,
// and what every subcommand makes of it.
struct OddFile {
    const char *label;
    std::function<bool(const std::string &path)> make;
    int status;
    const char *reason; // after the path in the message; none where it reads
    // The size the file-size limit must allow, for a file made that large.
    std::uint64_t size = 0;
    // A link to the machine's own file, which only a FILE operand, opened
    // as named, reaches: in the image --root names, where the identity and
    // the listing look, it leads to nothing there.
    bool outside_the_image = false;
};

// The most of a package's file the command reads.
constexpr off_t kBound = off_t{1} << 20;
constexpr off_t kPetabyte = off_t{1} << 50;

bool regular(const std::string &path)
{
    return write_file(path, "Name: linked\n.Version: 2\n.CardTypes: fp\n");
}

const OddFile kOddFiles[] = {
    {"fifo", [](const std::string &path) { return mkfifo(path.c_str(), 0644) == 0 && chmod(path.c_str(), 0644) == 0; },
     2, "not a regular file"},
    {"link_to_dev_zero", [](const std::string &path) { return symlink("/dev/zero", path.c_str()) == 0; }, 2,
     "not a regular file", 0, true},
    // No open reads a socket: it fails with ENXIO.
    {"socket", make_socket, 2, "not a regular file"},
    // What /dev/stdin is, where the system makes it: this process's input.
    {"link_to_stdin", [](const std::string &path) { return symlink("/proc/self/fd/0", path.c_str()) == 0; }, 2,
     "not a regular file", 0, true},
    {"directory",
     [](const std::string &path) { return mkdir(path.c_str(), 0755) == 0 && chmod(path.c_str(), 0755) == 0; }, 2,
     "Is a directory"},
    {"link_loop", [](const std::string &path) { return symlink(".pkginfo", path.c_str()) == 0; }, 2,
     "Too many levels of symbolic links"},
    {"dangling_link", [](const std::string &path) { return symlink("/nonexistent/.pkginfo", path.c_str()) == 0; }, 1,
     "No such file or directory"},
    {"link_to_a_file",
     [](const std::string &path) { return regular(path + ".real") && symlink(".pkginfo.real", path.c_str()) == 0; }, 0,
     nullptr},
    // A regular file whose reads fail: the kernel refuses to read this
    // process's memory at address 0.
    {"link_to_a_file_whose_reads_fail",
     [](const std::string &path) { return symlink("/proc/self/mem", path.c_str()) == 0; }, 2, "Input/output error", 0,
     true},
    // A regular file whose size says 0 and which holds more than the bound:
    // its reads give 8 bytes for each page of the reader's address space.
    {"link_to_a_proc_file_of_no_size_past_the_bound",
     [](const std::string &path) { return symlink("/proc/self/pagemap", path.c_str()) == 0; }, 2,
     "larger than 1 MiB, which no package information file is", 0, true},
    // Sparse, so that they take no room: only the size is read of them.
    {"file_of_the_size_bound",
     [](const std::string &path) { return regular(path) && truncate(path.c_str(), kBound) == 0; }, 0, nullptr},
    {"file_a_byte_past_the_bound",
     [](const std::string &path) { return regular(path) && truncate(path.c_str(), kBound + 1) == 0; }, 2,
     "larger than 1 MiB, which no package information file is"},
    // Where the file system holds less (a 32-bit kernel's tmpfs 16 TiB,
    // ext2 of 1 KiB blocks 16 GiB), as large as it holds, and still past
    // what 32 bits count.
    {"file_of_a_petabyte",
     [](const std::string &path) {
         if (!regular(path)) {
             return false;
         }
         for (off_t size = kPetabyte; size > off_t{1} << 32; size /= 2) {
             if (truncate(path.c_str(), size) == 0) {
                 return true;
             }
             if (errno != EFBIG && errno != EINVAL) {
                 return false;
             }
         }
         return false;
     },
     2, "larger than 1 MiB, which no package information file is", kPetabyte},
};

std::ostream &operator<<(std::ostream &out, const OddFile &c)
{
    return out << c.label;
}

} // namespace

class PkginfoOddFiles : public InRootTree<testing::TestWithParam<OddFile>> {
  protected:
    void SetUp() override
    {
        // Past the file-size limit, making the file would kill the test.
        if (const std::uint64_t size = GetParam().size) {
            const std::string no_room = room_for_file_size(size);
            if (!no_room.empty()) {
                GTEST_SKIP() << "no file of " << size << " bytes here: " << no_room;
            }
        }
        InRootTree::SetUp();
    }

    void lay_out() override
    {
        ASSERT_TRUE(lay_file(kNeighbour, "Name: plain\n.Version: 1\n.CardTypes: fp\n"));
        // The package's directories, then what stands for its file.
        ASSERT_TRUE(lay_file(std::string(kPackage) + ".made", ""));
        ASSERT_EQ(unlink(on_disk(std::string(kPackage) + ".made").c_str()), 0);
        ASSERT_TRUE(GetParam().make(on_disk(kPackage)));
    }

    static std::string message() { return std::string("pkginfo: ") + kPrinted + ": " + GetParam().reason + "\n"; }
};

TEST_P(PkginfoOddFiles, EntrySubcommandsReportItWithoutBlocking)
{
    const OddFile &c = GetParam();
    for (const std::vector<std::string> &args : {std::vector<std::string>{"name", kPrinted},
                                                 {"version", "fp", "0", "0", "odd"},
                                                 {"show", kPrinted},
                                                 {"show", "--json", kPrinted}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const CommandResult got = run(args);
        // The identity's file is looked for in the image.
        const bool nowhere = c.outside_the_image && args.size() == 5;
        EXPECT_EQ(got.status, nowhere ? 1 : c.status) << got.err;
        if (c.reason != nullptr) {
            EXPECT_EQ(got.out, "");
            EXPECT_EQ(got.err,
                      nowhere ? std::string("pkginfo: ") + kPrinted + ": No such file or directory\n" : message());
        }
    }
    // The shell form still assigns every variable.
    const CommandResult shell = run({"show", "--shell", kPrinted});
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
    const bool missing = c.status == 1 || c.outside_the_image;
    EXPECT_EQ(got.status, missing ? 0 : 2);
    EXPECT_EQ(got.err, missing ? "" : message());
    EXPECT_EQ(got.out, kNeighbourRow);
}

INSTANTIATE_TEST_SUITE_P(Cases, PkginfoOddFiles, testing::ValuesIn(kOddFiles),
                         [](const testing::TestParamInfo<OddFile> &param) { return std::string(param.param.label); });
