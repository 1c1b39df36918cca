// 64 threads making 10,000 mixed calls each, readers on one file and the
// locator: every result right.
#include "fixture_dir.h"
#include "reader_case.h"
#include "resource_limits.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

// The threads share only the path, which they read, and the atomic count of wrong results; each
// has its own buffer. Mismatches are counted in the threads and checked once, after the joins, so
// a failure tells how many calls went wrong but not which.
TEST(Load, SixtyFourThreadsOfMixedCalls)
{
    constexpr int kThreads = 64;
    constexpr int kCalls = 10000;
    // A descriptor a thread at most, and a few to spare.
    const std::string no_room = room_for_descriptors(kThreads + 8);
    if (!no_room.empty()) {
        GTEST_SKIP() << no_room;
    }
    const FixtureDir dir;
    const std::string path = dir.write(".pkginfo", "Name: core\n.Version: 7.0.1\n.CardTypes: fp\n");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            char value[64];
            for (int i = 0; i < kCalls; ++i) {
                bool right = false;
                // Adding t staggers the threads: at the same i, threads 0 to 3 are each on a
                // different call.
                switch ((i + t) % 4) {
                case 0:
                    right = pkg_get_name(path.c_str(), value, sizeof value) == 0 && std::strcmp(value, "core") == 0;
                    break;
                case 1:
                    right = pkg_get_version(path.c_str(), value, sizeof value) == 0 && std::strcmp(value, "7.0.1") == 0;
                    break;
                case 2:
                    right = pkg_get_card_types(path.c_str(), value, sizeof value) == 0 && std::strcmp(value, "fp") == 0;
                    break;
                default: {
                    // The subslot runs through -1, 0 and 1, and -1 is expected as 0. With t = 5
                    // and i = 2 the subslot is 1 and the path /tmp/sw/cc/5/1/core/mount/.pkginfo.
                    pkg_get_pkginfo_path(2, t, i % 3 - 1, "core", value, sizeof value);
                    const std::string want = "/tmp/sw/cc/" + std::to_string(t) + "/" +
                                             std::to_string(i % 3 - 1 == -1 ? 0 : i % 3 - 1) + "/core/mount/.pkginfo";
                    right = want == value;
                }
                }
                if (!right) {
                    ++wrong;
                }
            }
        });
    }
    // The threads hold references to path and wrong, so they must end before either goes out of
    // scope.
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}
