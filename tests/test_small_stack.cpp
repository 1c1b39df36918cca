// Every operation works on a thread with the smallest stack the system allows.
#include "fixture_dir.h"
#include "reader_case.h"

#include <climits>
#include <pthread.h>

namespace {

// Carries the input path to the worker and the results back. It lives on the test's own stack, so
// its members take no room on the small one. No lock is needed, because the test reads the results
// only after the join.
struct Work {
    std::string path;
    ReadResult name, version, card_types;
    char located[64];
};

void *read_all(void *arg)
{
    Work &work = *static_cast<Work *>(arg);
    work.name = read_entry(pkg_get_name, work.path);
    work.version = read_entry(pkg_get_version, work.path);
    work.card_types = read_entry(pkg_get_card_types, work.path);
    pkg_get_pkginfo_path(1, 0, -1, "core", work.located, sizeof work.located);
    return nullptr;
}

} // namespace

TEST(SmallStack, EveryOperationRunsOnAMinimalThreadStack)
{
    const FixtureDir dir;
    Work work;
    // Long lines and a long file make every path of the reader run.
    work.path = dir.write(".pkginfo",
                          "Info: " + std::string(200000, 'i') + "\nName: " + std::string(300, 'n') + "\n.Version: 1\n");
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    // The size must be in the attributes before pthread_create, which sets up the new stack from
    // them.
    ASSERT_EQ(pthread_attr_setstacksize(&attr, PTHREAD_STACK_MIN), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, read_all, &work), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attr);

    EXPECT_EQ(work.name.code, 0);
    // Of the 300 bytes written, 249 remain: the 255 examined less the six of "Name: ".
    EXPECT_EQ(work.name.value, std::string(249, 'n'));
    EXPECT_EQ(work.version.code, 0);
    EXPECT_EQ(work.version.value, "1");
    EXPECT_EQ(work.card_types.code, ENOENT);
    EXPECT_STREQ(work.located, "/tmp/sw/fp/0/0/core/mount/.pkginfo");
}
