// At the process's descriptor limit the readers report EMFILE, and they work
// again as soon as a descriptor is free.
#include "fixture_dir.h"
#include "reader_case.h"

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
    rlimit lowered = saved;
    lowered.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> hogs;
    for (int fd = dup(0); fd >= 0; fd = dup(0)) {
        hogs.push_back(fd);
    }
    const int dup_errno = errno;

    const ReadResult at_limit_name = read_entry(pkg_get_name, path);
    const ReadResult at_limit_version = read_entry(pkg_get_version, path);
    const ReadResult at_limit_card_types = read_entry(pkg_get_card_types, path);
    close(hogs.back());
    hogs.pop_back();
    const ReadResult freed = read_entry(pkg_get_name, path);

    for (const int fd : hogs) {
        close(fd);
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    ASSERT_EQ(dup_errno, EMFILE);
    for (const ReadResult &got : {at_limit_name, at_limit_version, at_limit_card_types}) {
        EXPECT_EQ(got.code, EMFILE);
        EXPECT_EQ(got.value, "");
    }
    EXPECT_EQ(freed.code, 0);
    EXPECT_EQ(freed.value, "core");
}
