// Fuzz target for the locator: arbitrary card, numbers, name and size, the
// whole buffer held against the model.
// The name is also given a second time from inside the buffer, at an offset
// taken from the input, and must give what its separate copy gives.
//   input: [card type: 1 selector + 4 bytes] [slot: 4] [subslot: 4] [size: 1] [name...]
#include "pkg_utils.h"
#include "pkginfo_path_model.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kCanary = '\x5a';

int int_at(const uint8_t *bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return static_cast<int>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t length)
{
    if (length < 14) {
        return 0;
    }
    // Mostly the card types of the tree, sometimes any int at all.
    const int card_type = data[0] < 224 ? data[0] % 4 : int_at(data + 1);
    const int slot = int_at(data + 5);
    const int subslot = int_at(data + 9);
    const std::size_t size = data[13];
    const std::string name(reinterpret_cast<const char *>(data + 14), length - 14);
    // A name of all 0xff stands for a null name.
    const bool null_name = name == "\xff";

    const std::size_t capacity = 256 + 16;
    std::vector<char> buf(capacity, kCanary);
    const char *package = null_name ? nullptr : name.c_str();
    pkg_get_pkginfo_path(card_type, slot, subslot, package, buf.data(), size);
    if (buf != model_pkginfo_path(card_type, slot, subslot, package, size, capacity, kCanary)) {
        std::fprintf(stderr, "fuzz_locator: differs from the model (card type %d, slot %d, subslot %d, size %zu)\n",
                     card_type, slot, subslot, size);
        std::abort();
    }
    if (null_name || name.find('\0') != std::string::npos) {
        return 0;
    }

    // The name at an offset into the buffer: at its start, inside it, or
    // past a small size.
    const std::size_t offset = data[1] % 64;
    std::vector<char> shared(std::max(capacity, offset + name.size() + 1), kCanary);
    std::memcpy(shared.data() + offset, name.c_str(), name.size() + 1);
    std::vector<char> expected = shared;
    model_pkginfo_path_into(expected, card_type, slot, subslot, &name, size);
    pkg_get_pkginfo_path(card_type, slot, subslot, shared.data() + offset, shared.data(), size);
    if (shared != expected) {
        std::fprintf(stderr, "fuzz_locator: name in the buffer at %zu differs from its copy (size %zu)\n", offset,
                     size);
        std::abort();
    }
    return 0;
}
