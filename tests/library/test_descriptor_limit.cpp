// At the process's descriptor limit the readers report EMFILE, and they work
// again as soon as a descriptor is free.
#include "fixture_dir.h"
#include "reader_case.h"
#include "resource_limits.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

TEST(DescriptorLimit, EmfileAtTheLimitThenWorksAgain)
{
    const FixtureDir dir;
    const std::string path = dir.write(".pkginfo", "Name: core\n");

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Room above whatever the parent left open, so that there are free
    // descriptors to fill up to the limit.
    const int highest = highest_open_descriptor();
    if (highest < 0) {
        GTEST_SKIP() << "cannot list /proc/self/fd";
    }
    rlimit lowered = saved;
    lowered.rlim_cur = static_cast<rlim_t>(highest) + 16;
    if (saved.rlim_max != RLIM_INFINITY && lowered.rlim_cur > saved.rlim_max) {
        GTEST_SKIP() << "the descriptor limit is " << saved.rlim_max << " at most, below the " << lowered.rlim_cur
                     << " this test needs above the " << highest + 1 << " descriptors it inherited";
    }
    // Copies of a descriptor of its own: the parent may have closed 0.
    const int original = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(original, 0);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> hogs;
    for (int fd = dup(original); fd >= 0; fd = dup(original)) {
        hogs.push_back(fd);
    }
    const int dup_errno = errno;

    const ReadResult at_limit_name = read_entry(pkg_get_name, path);
    const ReadResult at_limit_version = read_entry(pkg_get_version, path);
    const ReadResult at_limit_card_types = read_entry(pkg_get_card_types, path);
    const bool filled = !hogs.empty();
    if (filled) {
        close(hogs.back());
        hogs.pop_back();
    }
    const ReadResult freed = read_entry(pkg_get_name, path);

    for (const int fd : hogs) {
        close(fd);
    }
    close(original);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    ASSERT_TRUE(filled) << "no descriptor was free below the limit";
    ASSERT_EQ(dup_errno, EMFILE);
    for (const ReadResult &got : {at_limit_name, at_limit_version, at_limit_card_types}) {
        EXPECT_EQ(got.code, EMFILE);
        EXPECT_EQ(got.value, "");
    }
    EXPECT_EQ(freed.code, 0);
    EXPECT_EQ(freed.value, "core");
}
