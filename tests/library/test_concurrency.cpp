// Many threads reading the same file at once all get the right results.
#include "fixture_dir.h"
#include "reader_case.h"

#include <atomic>
#include <thread>
#include <vector>

// Makes 16 * 2000 * 3 = 96,000 reads. Each call writes to a buffer local to its thread, so the
// threads share just the path, which none of them changes, and the atomic counter of wrong
// results.
TEST(Concurrency, ManyThreadsReadTheSameFile)
{
    const FixtureDir dir;
    const std::string path =
        dir.write(".pkginfo", "Description: shared\nName: core\n.Version: 4.2.1\n.CardTypes: fp cc\n");
    constexpr int kThreads = 16;
    constexpr int kCalls = 2000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Capturing by reference is sound only because every thread is joined before the locals go
        // out of scope.
        threads.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i) {
                char value[64];
                if (pkg_get_name(path.c_str(), value, sizeof value) != 0 || std::string(value) != "core") {
                    ++wrong;
                }
                if (pkg_get_version(path.c_str(), value, sizeof value) != 0 || std::string(value) != "4.2.1") {
                    ++wrong;
                }
                if (pkg_get_card_types(path.c_str(), value, sizeof value) != 0 || std::string(value) != "fp cc") {
                    ++wrong;
                }
            }
        });
    }
    // Joining also makes the count final before it is checked, and destroying a thread still
    // joinable would end the program.
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}
