// A call allocates one bounded buffer at most, whatever the file, and frees
// it before returning.
#include "alloc_tally.h"
#include "fixture_dir.h"
#include "reader_case.h"

namespace {

// The value buffer is on the stack and the path string is built by the caller, so neither adds an
// allocation between start and stop.
AllocTally watch(Reader reader, const std::string &path)
{
    char value[64];
    alloc_tally_start();
    reader(path.c_str(), value, sizeof value);
    return alloc_tally_stop();
}

} // namespace

TEST(Allocation, OneBoundedBufferWhateverTheFileFreedOnEveryOutcome)
{
    const FixtureDir dir;
    const std::string small = dir.write("small", "Name: core\n.Version: 1\n");
    // One line of 4 MiB comes before the entry, four times the 1 MiB bound checked below, so a
    // reader that held the whole line or file would exceed it.
    const std::string large = dir.write("large", std::string(std::size_t{4} << 20, 'x') + "\n.Version: 2\n");
    const AllocTally reference = watch(pkg_get_version, small);
    EXPECT_LE(reference.allocations, 1);
    EXPECT_LE(reference.largest, std::size_t{1} << 20);

    const std::string paths[] = {small, large, dir.path("missing"), dir.make_dir("directory")};
    for (const std::string &path : paths) {
        for (Reader reader : {pkg_get_name, pkg_get_version, pkg_get_card_types}) {
            const AllocTally t = watch(reader, path);
            EXPECT_LE(t.allocations, 1) << path;
            // Measured against the small file's buffer, so the size may not grow with the file.
            EXPECT_LE(t.largest, reference.largest) << path;
            EXPECT_EQ(t.frees, t.allocations) << path;
        }
    }
}
