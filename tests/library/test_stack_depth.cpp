// No call reaches more than 3 KiB into its caller's stack, whatever the C
// library uses below it included.
#include "fixture_dir.h"
#include "reader_case.h"
#include "stack_depth.h"

namespace {

constexpr std::size_t kBound = std::size_t{3} * 1024;

struct LocateCall {
    const char *package;
    char path[256];
};

void locate_call(void *arg)
{
    auto &call = *static_cast<LocateCall *>(arg);
    pkg_get_pkginfo_path(1, 0, -1, call.package, call.path, sizeof call.path);
}

} // namespace

TEST(StackDepth, EveryReaderOnEveryOutcomeWithin3KiB)
{
    const FixtureDir dir;
    const std::string paths[] = {
        dir.write("found", "Info: x\nName: core\n.Version: 1\n.CardTypes: fp\n"),
        dir.write("long_lines", "Info: " + std::string(100000, 'i') + "\nName: " + std::string(300, 'n') + "\n"),
        dir.write("no_entry", "Other: x\n"),
        dir.path("missing"),
        dir.make_dir("directory"),
    };
    for (const std::string &path : paths) {
        for (Reader reader : {pkg_get_name, pkg_get_version, pkg_get_card_types}) {
            const std::size_t peak = peak_stack_of_read(reader, path.c_str());
            EXPECT_LE(peak, kBound) << path;
            EXPECT_GT(peak, 0U) << path;
        }
    }
}

TEST(StackDepth, LocatorWithin3KiB)
{
    for (const char *package : {"core", "rp_boot"}) {
        LocateCall call{package, {}};
        EXPECT_LE(peak_stack_of(locate_call, &call), kBound) << package;
    }
}
