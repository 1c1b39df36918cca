// Over many generated inputs the path equals what bounded snprintf makes of
// the tree's format, or the boot path, or the empty string for names that
// would leave the package's directory.
#include "pkg_utils.h"
#include "pkginfo_path_model.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Absent from the alphabet below and from the fixed parts of the paths, so it marks bytes left
// alone.
constexpr char kCanary = '#';

} // namespace

TEST(LocatorDifferential, MatchesBoundedSnprintfOrTheBootPath)
{
    std::mt19937 random(20261222); // NOLINT(cert-msc32-c,cert-msc51-cpp): a failure must replay
    const int special[] = {0, -1, 1, -2, 9, 10, -10, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1};
    const auto any_int = [&] {
        // One pick in four comes from the special values; the others take all 32 bits, so about
        // half of them are negative.
        const int pick = static_cast<int>(random() % 4);
        if (pick == 0) {
            return special[random() % (sizeof special / sizeof special[0])];
        }
        return static_cast<int>(random());
    };
    const std::string alphabet = "abcxyz019_-.+ ~/\t\x7f\x80\xff";
    const auto any_name = [&] {
        // A fifth of the names start with "rp_boot", and a seventh of the rest with "rp_boo". The
        // alphabet has no 't', so the latter never turn into boot names.
        std::string name = random() % 5 == 0 ? "rp_boot" : random() % 7 == 0 ? "rp_boo" : "";
        const std::size_t length = random() % 24;
        for (std::size_t i = 0; i < length; ++i) {
            name += alphabet[random() % alphabet.size()];
        }
        return name;
    };

    // Leaves at least 18 canary bytes past the largest size tried.
    constexpr std::size_t kCapacity = 128;
    for (int round = 0; round < 3000; ++round) {
        const int card_type = static_cast<int>(random() % 4);
        const int slot = any_int();
        const int subslot = any_int();
        const std::string package = any_name();
        // The longest path has 79 characters: two 11-character numbers, a 29-character name and 28
        // of fixed text. Sizes up to 110 therefore cut each path at every point and also fit it
        // whole.
        for (std::size_t size = 0; size <= 110; ++size) {
            std::vector<char> got(kCapacity, kCanary);
            pkg_get_pkginfo_path(card_type, slot, subslot, package.c_str(), got.data(), size);
            const std::vector<char> want =
                model_pkginfo_path(card_type, slot, subslot, package.c_str(), size, kCapacity, kCanary);
            // Compares whole buffers, so the bytes after the terminator and past `size` must match
            // too.
            ASSERT_EQ(got, want) << "card_type " << card_type << " slot " << slot << " subslot " << subslot
                                 << " package '" << package << "' size " << size;
        }
    }
}
