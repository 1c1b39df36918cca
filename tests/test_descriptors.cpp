// The file's descriptor is close-on-exec and never outlives the call.
#include "fixture_dir.h"
#include "reader_case.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Counts the entries of /proc/self/fd, with ".", ".." and the listing's own descriptor among them.
// That surplus is the same on each call, so only the difference between two counts means anything.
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
        if (fd == other) {
            continue;
        }
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = readlink(link.c_str(), target, sizeof target);
        // readlink writes no terminating NUL, so the length it returns bounds the string.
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
            // fdinfo prints the flags in octal, hence base 8.
            return std::stol(octal, nullptr, 8);
        }
    }
    return -1;
}

} // namespace

// The 1000 rounds of five paths and three readers make 15000 calls, so that even a leak on one
// outcome alone shifts the count.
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
    // Opening a FIFO for writing blocks until a reader opens it, so past this line the call is
    // known to be under way.
    const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);

    int fd = -1;
    // The reader's descriptor may not be in place the moment the writer's open returns, so the
    // search repeats up to 500 times, 2 ms apart, for about a second. The writer is passed over
    // because it leads to the same path.
    for (int tries = 0; tries < 500 && fd < 0; ++tries) {
        fd = descriptor_on(fifo, writer);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ASSERT_GE(fd, 0) << "the call's descriptor was not found";
    const long flags = descriptor_flags(fd);
    EXPECT_NE(flags & O_CLOEXEC, 0) << std::oct << flags;
    // O_RDONLY is 0 and has no bit to test, so the access mode is masked out and compared whole.
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY) << std::oct << flags;

    // The data comes only after the flags are read; sent and closed earlier, it could let the call
    // finish and its descriptor vanish.
    const std::string text = "Name: piped\n";
    ASSERT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Closing the only writer gives the reader its end of file.
    close(writer);
    const ReadResult got = reading.get();
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.value, "piped");
}
