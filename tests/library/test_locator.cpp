// Where a package's information file lives in the software tree.
#include "pkg_utils.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Fills the buffer before each call. No expected path contains it, so a byte that still holds it
// was not written.
constexpr char kCanary = '#';

// One call and its result. `size` is what the locator is told, not the real size of the buffer,
// and `path` is the text after any cut, so it is empty for rejected names and for sizes 0 and 1.
struct PathCase {
    const char *label;
    int card_type;
    int slot;
    int subslot;
    const char *package;
    std::size_t size;
    const char *path;
};

// Has a failing case printed by its label.
std::ostream &operator<<(std::ostream &out, const PathCase &c)
{
    return out << c.label;
}

// Nine characters, so a size of 10 is the smallest that holds it whole.
const char kBoot[] = "/.pkginfo";

} // namespace

class LocatorPaths : public testing::TestWithParam<PathCase> {};

// Checks three things in turn: nothing is written at or past `size`, the text up to the first NUL
// is the expected path, and a boot path is padded with NULs.
TEST_P(LocatorPaths, ComposesThePathWithinTheBuffer)
{
    const PathCase &c = GetParam();
    // 96 is also the largest size in the table. A case with a larger size would put past_size
    // beyond the end of the array, and one with exactly 96 leaves no bytes to check for an
    // overrun.
    std::array<char, 96> buf{};
    buf.fill(kCanary);
    pkg_get_pkginfo_path(c.card_type, c.slot, c.subslot, c.package, buf.data(), c.size);

    auto *const past_size = buf.begin() + static_cast<std::ptrdiff_t>(c.size);
    // With size 64, bytes 64 to 95 must still be '#'.
    EXPECT_TRUE(std::all_of(past_size, buf.end(), [](char b) { return b == kCanary; })) << "wrote past size";
    // At size 0 the buffer holds canaries and no NUL, so reading it as a string would run off its
    // end.
    if (c.size == 0) {
        return;
    }
    EXPECT_EQ(std::string(buf.data()), c.path);
    // Seven characters are compared, so "rp_bootstrap" counts as a boot name and "rp_boo" does
    // not. The padding is required of boot paths alone; at size 64 it is bytes 9 to 63.
    if (c.package != nullptr && std::strncmp(c.package, "rp_boot", 7) == 0) {
        // A boot path is followed by NULs up to exactly size.
        EXPECT_TRUE(std::all_of(buf.begin() + static_cast<std::ptrdiff_t>(std::strlen(c.path)), past_size,
                                [](char b) { return b == '\0'; }));
    }
}

// A cut path keeps size - 1 characters: size 15 gives the 14 of "/tmp/sw/rp/123". Card type 3 is
// accepted with an empty name, hence the two slashes, while 4 gives the empty string; yet a boot
// name gives its path even with card type 99. The labels become test names, so they must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocatorPaths,
    testing::Values(
        PathCase{"rp", 0, 0, 0, "core", 64, "/tmp/sw/rp/0/0/core/mount/.pkginfo"},
        PathCase{"fp_subslot_minus_one_is_zero", 1, 2, -1, "core", 64, "/tmp/sw/fp/2/0/core/mount/.pkginfo"},
        PathCase{"other_negative_subslot_kept", 1, 0, -2, "core", 64, "/tmp/sw/fp/0/-2/core/mount/.pkginfo"},
        PathCase{"slot_minus_one_kept", 2, -1, 3, "core", 64, "/tmp/sw/cc/-1/3/core/mount/.pkginfo"},
        PathCase{"card_type_3_two_slashes", 3, 0, 0, "core", 64, "/tmp/sw//0/0/core/mount/.pkginfo"},
        PathCase{"int_min_and_max", 1, INT_MIN, INT_MAX, "core", 96,
                 "/tmp/sw/fp/-2147483648/2147483647/core/mount/.pkginfo"},
        PathCase{"int_max_and_min", 0, INT_MAX, INT_MIN, "core", 96,
                 "/tmp/sw/rp/2147483647/-2147483648/core/mount/.pkginfo"},
        PathCase{"cut_to_size", 0, 0, 0, "core", 16, "/tmp/sw/rp/0/0/"},
        PathCase{"cut_in_a_number", 0, 12345, 0, "core", 15, "/tmp/sw/rp/123"},
        PathCase{"cut_in_the_tail", 0, 0, 0, "core", 30, "/tmp/sw/rp/0/0/core/mount/.pk"},
        PathCase{"exact_fit", 0, 0, 0, "core", 35, "/tmp/sw/rp/0/0/core/mount/.pkginfo"},
        PathCase{"one_short", 0, 0, 0, "core", 34, "/tmp/sw/rp/0/0/core/mount/.pkginf"},
        PathCase{"size_one", 0, 0, 0, "core", 1, ""}, PathCase{"size_zero", 0, 0, 0, "core", 0, ""},
        PathCase{"name_with_dots", 1, 0, 0, "..core", 64, "/tmp/sw/fp/0/0/..core/mount/.pkginfo"},
        PathCase{"name_with_inner_dot", 1, 0, 0, "a.b", 64, "/tmp/sw/fp/0/0/a.b/mount/.pkginfo"},
        PathCase{"name_rp_boo_is_not_boot", 0, 0, 0, "rp_boo", 64, "/tmp/sw/rp/0/0/rp_boo/mount/.pkginfo"},
        PathCase{"name_rp_Boot_is_not_boot", 0, 0, 0, "rp_Boot", 64, "/tmp/sw/rp/0/0/rp_Boot/mount/.pkginfo"},
        PathCase{"boot", 0, 0, 0, "rp_boot", 64, kBoot}, PathCase{"boot_prefix", 1, 5, 6, "rp_bootstrap", 64, kBoot},
        PathCase{"boot_ignores_card_type", 99, INT_MIN, INT_MAX, "rp_boot_x", 64, kBoot},
        PathCase{"boot_name_with_slash", 0, 0, 0, "rp_boot/../etc", 64, kBoot},
        PathCase{"boot_exact_fit", 0, 0, 0, "rp_boot", 10, kBoot},
        PathCase{"boot_cut", 0, 0, 0, "rp_boot", 9, "/.pkginf"},
        PathCase{"boot_cut_to_one", 0, 0, 0, "rp_boot", 2, "/"}, PathCase{"boot_size_one", 0, 0, 0, "rp_boot", 1, ""},
        PathCase{"boot_size_zero", 0, 0, 0, "rp_boot", 0, ""},
        // Inputs that would point outside the package's own directory, or
        // index past the card-type names, give the empty string.
        PathCase{"card_type_minus_one", -1, 0, 0, "core", 64, ""}, PathCase{"card_type_4", 4, 0, 0, "core", 64, ""},
        PathCase{"card_type_int_min", INT_MIN, 0, 0, "core", 64, ""},
        PathCase{"card_type_int_max", INT_MAX, 0, 0, "core", 64, ""}, PathCase{"empty_name", 1, 0, 0, "", 64, ""},
        PathCase{"dot", 1, 0, 0, ".", 64, ""}, PathCase{"dot_dot", 1, 0, 0, "..", 64, ""},
        PathCase{"name_with_slash", 1, 0, 0, "a/b", 64, ""},
        PathCase{"name_climbing_out", 1, 0, 0, "../../../etc", 64, ""},
        PathCase{"name_slash_only", 1, 0, 0, "/", 64, ""},
        PathCase{"name_with_trailing_slash", 1, 0, 0, "core/", 64, ""}, PathCase{"null_name", 1, 0, 0, nullptr, 64, ""},
        PathCase{"null_name_size_zero", 1, 0, 0, nullptr, 0, ""}),
    [](const testing::TestParamInfo<PathCase> &param) { return std::string(param.param.label); });

// Passes if all four calls return. They cover an ordinary name, a boot name and a null name with a
// nonzero size, then a size of 0.
TEST(LocatorNullBuffer, WritesNothingAndDoesNotCrash)
{
    pkg_get_pkginfo_path(0, 0, 0, "core", nullptr, 64);
    pkg_get_pkginfo_path(0, 0, 0, "rp_boot", nullptr, 64);
    pkg_get_pkginfo_path(0, 0, 0, nullptr, nullptr, 64);
    pkg_get_pkginfo_path(0, 0, 0, "core", nullptr, 0);
}
