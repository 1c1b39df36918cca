// The locator given a package name that lies in its own buffer gives what
// it gives for a separate copy of the name.
#include "pkg_utils.h"
#include "pkginfo_path_model.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Fills the bytes around the name, so that stray writes show up when the whole buffers are
// compared.
constexpr char kCanary = '#';

// The name is placed at `offset` whatever `size` is, so it may lie partly or wholly past the part
// the locator may write. The slot is 0 and the subslot -1 in every case.
struct InPlaceCase {
    const char *label;
    int card_type;
    const char *package;
    std::size_t offset; // of the name in the buffer
    std::size_t size;
    std::string path;
};

std::ostream &operator<<(std::ostream &out, const InPlaceCase &c)
{
    return out << c.label;
}

// At namespace scope because the cases keep the pointer c_str() gives, which must stay valid while
// the tests run.
const std::string kLongName(150, 'n');

} // namespace

class LocatorInPlace : public testing::TestWithParam<InPlaceCase> {};

// Builds the expected buffer with the model, which gets the name from a separate string, then has
// the locator work on the overlapping one.
TEST_P(LocatorInPlace, GivesWhatASeparateCopyGives)
{
    const InPlaceCase &c = GetParam();
    std::vector<char> buf(256, kCanary);
    std::memcpy(buf.data() + c.offset, c.package, std::strlen(c.package) + 1);
    // Copied once the name is in place, so that whatever is left of the name where nothing gets
    // written is expected as well.
    std::vector<char> want = buf;
    const std::string copy = c.package;
    model_pkginfo_path_into(want, c.card_type, 0, -1, &copy, c.size);

    // Input and output overlap here: with the name at offset 0, writing "/tmp/sw/fp/0/0/" first
    // would destroy "core" before it was copied.
    pkg_get_pkginfo_path(c.card_type, 0, -1, buf.data() + c.offset, buf.data(), c.size);
    EXPECT_EQ(std::string(buf.data()), c.path);
    // Every byte, those past size included.
    EXPECT_EQ(buf, want);
}

// The text before the name is 15 characters long, so offset 15 is where the name ends up anyway,
// and offset 24 falls in the "/mount/.pkginfo" written after it. With offset 12 and size 16, the
// name's NUL is the first byte past `size`. Size 18 keeps 17 characters, the last two being "co".
INSTANTIATE_TEST_SUITE_P(
    Cases, LocatorInPlace,
    testing::Values(InPlaceCase{"at_the_start", 1, "core", 0, 64, "/tmp/sw/fp/0/0/core/mount/.pkginfo"},
                    InPlaceCase{"where_the_name_goes", 1, "core", 15, 64, "/tmp/sw/fp/0/0/core/mount/.pkginfo"},
                    InPlaceCase{"inside_the_tail", 1, "core", 24, 64, "/tmp/sw/fp/0/0/core/mount/.pkginfo"},
                    InPlaceCase{"past_the_path", 1, "core", 60, 64, "/tmp/sw/fp/0/0/core/mount/.pkginfo"},
                    InPlaceCase{"unnamed_card_type", 3, "core", 0, 64, "/tmp/sw//0/0/core/mount/.pkginfo"},
                    InPlaceCase{"long_name_at_the_start", 0, kLongName.c_str(), 0, 256,
                                "/tmp/sw/rp/0/0/" + kLongName + "/mount/.pkginfo"},
                    InPlaceCase{"long_name_inside", 0, kLongName.c_str(), 3, 256,
                                "/tmp/sw/rp/0/0/" + kLongName + "/mount/.pkginfo"},
                    InPlaceCase{"cut_in_the_name", 1, "core", 0, 18, "/tmp/sw/fp/0/0/co"},
                    InPlaceCase{"cut_before_the_name", 1, "core", 0, 10, "/tmp/sw/f"},
                    InPlaceCase{"name_past_a_small_size", 1, "core", 20, 16, "/tmp/sw/fp/0/0/"},
                    InPlaceCase{"name_across_a_small_size", 1, "core", 12, 16, "/tmp/sw/fp/0/0/"},
                    InPlaceCase{"boot_package", 1, "rp_bootstrap", 0, 64, "/.pkginfo"},
                    InPlaceCase{"boot_package_inside", 1, "rp_boot", 5, 64, "/.pkginfo"},
                    InPlaceCase{"rejected_name", 1, "../etc", 0, 64, ""},
                    InPlaceCase{"rejected_name_inside", 1, "a/b", 7, 64, ""}),
    [](const testing::TestParamInfo<InPlaceCase> &param) { return std::string(param.param.label); });
