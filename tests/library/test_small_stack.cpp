// Every operation works on the smallest thread stacks: the least the system
// allows, and 16 KiB of which 6 KiB are already used.
#include "fixture_dir.h"
#include "reader_case.h"

#include <climits>
#include <cstring>
#include <pthread.h>

namespace {

struct Work {
    std::string path;
    std::size_t used_before; // stack the thread takes before the calls
    const char *entry;       // the thread's first frame
    int codes[3];
    char values[3][300];
    char located[64];
};

// Kept lean: the values live in `work`, not on the stack.
void call_everything(Work &work)
{
    const Reader readers[] = {pkg_get_name, pkg_get_version, pkg_get_card_types};
    for (int i = 0; i < 3; ++i) {
        work.codes[i] = readers[i](work.path.c_str(), work.values[i], sizeof work.values[i]);
    }
    pkg_get_pkginfo_path(1, 0, -1, "core", work.located, sizeof work.located);
}

// Takes stack in small frames until `used_before` bytes lie above, then
// makes the calls.
__attribute__((noinline)) void call_below(Work &work)
{
    const auto *here = static_cast<const char *>(__builtin_frame_address(0));
    if (static_cast<std::size_t>(work.entry - here) >= work.used_before) {
        call_everything(work);
        return;
    }
    char used[256];
    std::memset(used, 0, sizeof used);
    asm volatile("" : : "r"(used) : "memory");
    call_below(work);
    asm volatile("" : : "r"(used) : "memory"); // keeps the frame during the call
}

void *run(void *arg)
{
    Work &work = *static_cast<Work *>(arg);
    work.entry = static_cast<const char *>(__builtin_frame_address(0));
    call_below(work);
    return nullptr;
}

void expect_everything_right_on(std::size_t stack_size, std::size_t used_before)
{
    const FixtureDir dir;
    Work work{};
    // Long lines and a long file make every path of the reader run.
    work.path = dir.write(".pkginfo",
                          "Info: " + std::string(200000, 'i') + "\nName: " + std::string(300, 'n') + "\n.Version: 1\n");
    work.used_before = used_before;
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, stack_size), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, run, &work), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attr);

    EXPECT_EQ(work.codes[0], 0);
    EXPECT_EQ(std::string(work.values[0]), std::string(249, 'n'));
    EXPECT_EQ(work.codes[1], 0);
    EXPECT_STREQ(work.values[1], "1");
    EXPECT_EQ(work.codes[2], ENOENT);
    EXPECT_STREQ(work.located, "/tmp/sw/fp/0/0/core/mount/.pkginfo");
}

} // namespace

TEST(SmallStack, EveryOperationRunsOnAMinimalThreadStack)
{
    expect_everything_right_on(PTHREAD_STACK_MIN, 0);
}

// Not in a sanitized build, whose frames are all larger: the bound it
// holds is the plain build's.
#ifndef PKG_UTILS_TESTS_SANITIZED
TEST(SmallStack, EveryOperationRunsWith6KiBOf16KiBUsed)
{
    expect_everything_right_on(std::size_t{16} * 1024, std::size_t{6} * 1024);
}
#endif
