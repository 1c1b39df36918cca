// No call reaches more than kStackBound into its caller's stack, whatever the C
// library uses below it included.  What is counted is the call once bound:
// the dynamic linker's binding of a first call takes stack of its own, as
// much as the CPU's vector registers need.
#include "fixture_dir.h"
#include "reader.h"
#include "reader_case.h"
#include "stack_depth.h"

namespace {

constexpr std::size_t kBound = pkg_reader::kStackBound;

// Holds `peak` against the bound and shows the margin left.
void expect_within_bound(std::size_t peak, const std::string &what)
{
    EXPECT_LE(peak, kBound) << what;
    EXPECT_GT(peak, 0U) << what;
    std::printf("%s: %zu bytes of stack, %td under the bound\n", what.c_str(), peak,
                static_cast<std::ptrdiff_t>(kBound) - static_cast<std::ptrdiff_t>(peak));
}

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

// The measure of a first call is that of a later one: the binding of the
// calls, whose stack depends on the CPU, is never counted.  First in the
// program, so that its calls are the program's first.
TEST(StackDepth, FirstCallMeasuresAsALaterOne)
{
    const FixtureDir dir;
    const std::string path = dir.write("found", "Name: core\n");
    LocateCall call{"core", {}};
    const std::size_t first_locate = peak_stack_of(locate_call, &call);
    EXPECT_EQ(peak_stack_of(locate_call, &call), first_locate);
    const std::size_t first_read = peak_stack_of_read(pkg_get_card_types, path.c_str());
    EXPECT_EQ(peak_stack_of_read(pkg_get_card_types, path.c_str()), first_read);
}

TEST(StackDepth, EveryReaderOnEveryOutcomeWithinTheBound)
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
            expect_within_bound(peak_stack_of_read(reader, path.c_str()), path);
        }
    }
}

TEST(StackDepth, LocatorWithinTheBound)
{
    for (const char *package : {"core", "rp_boot"}) {
        LocateCall call{package, {}};
        expect_within_bound(peak_stack_of(locate_call, &call), package);
    }
}
