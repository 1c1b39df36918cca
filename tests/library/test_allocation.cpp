// No call allocates memory, whatever the file and the outcome.
#include "alloc_tally.h"
#include "fixture_dir.h"
#include "reader_case.h"

TEST(Allocation, NoneWhateverTheFileOrOutcome)
{
    const FixtureDir dir;
    // The large file opens with a single line of 4,194,304 bytes, so a reader that stored whole
    // lines on the heap would show up.
    const std::string paths[] = {
        dir.write("small", "Name: core\n.Version: 1\n"),
        dir.write("large", std::string(std::size_t{4} << 20, 'x') + "\n.Version: 2\n"),
        dir.path("missing"),
        dir.make_dir("directory"),
    };
    for (const std::string &path : paths) {
        for (Reader reader : {pkg_get_name, pkg_get_version, pkg_get_card_types}) {
            char value[64];
            // The tally encloses the reader call alone. The paths are built earlier and the checks
            // come after the stop, because strings and GoogleTest may allocate themselves.
            alloc_tally_start();
            reader(path.c_str(), value, sizeof value);
            const AllocTally tally = alloc_tally_stop();
            EXPECT_EQ(tally.allocations, 0) << path;
            EXPECT_EQ(tally.frees, 0) << path;
        }
    }
    char located[64];
    alloc_tally_start();
    pkg_get_pkginfo_path(1, 0, -1, "core", located, sizeof located);
    EXPECT_EQ(alloc_tally_stop().allocations, 0);
}
