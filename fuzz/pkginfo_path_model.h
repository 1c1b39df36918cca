// A plain model of the locator: bounded snprintf of the tree's format, the
// boot path, and the empty string for names and card types that cannot be
// placed in the tree.
#ifndef PKG_UTILS_FUZZ_PKGINFO_PATH_MODEL_H
#define PKG_UTILS_FUZZ_PKGINFO_PATH_MODEL_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// `buf` after the locator was given it with `size` (size <= buf.size()),
// for a name that lies apart from it.
inline void model_pkginfo_path_into(std::vector<char> &buf, int card_type, int slot, int subslot,
                                    const std::string *package, std::size_t size)
{
    static const char *const names[] = {"rp", "fp", "cc", ""};
    if (size == 0) {
        return;
    }
    const std::string name = package != nullptr ? *package : "";
    if (package != nullptr && name.compare(0, 7, "rp_boot") == 0) {
        const std::string boot = "/.pkginfo";
        std::fill(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(size), '\0');
        std::copy_n(boot.begin(), std::min(boot.size(), size - 1), buf.begin());
    } else if (package == nullptr || card_type < 0 || card_type > 3 || name.empty() || name == "." || name == ".." ||
               name.find('/') != std::string::npos) {
        buf[0] = '\0';
    } else {
        // snprintf leaves the bytes after its terminator alone; so must the locator.
        std::snprintf(buf.data(), size, "/tmp/sw/%s/%d/%d/%s/mount/.pkginfo", names[card_type], slot,
                      subslot == -1 ? 0 : subslot, name.c_str());
    }
}

// The whole of a `capacity`-byte buffer filled with `fill` after the
// locator was given it with `size` (size <= capacity).
inline std::vector<char> model_pkginfo_path(int card_type, int slot, int subslot, const char *package, std::size_t size,
                                            std::size_t capacity, char fill)
{
    std::vector<char> buf(capacity, fill);
    const std::string name = package != nullptr ? package : "";
    model_pkginfo_path_into(buf, card_type, slot, subslot, package != nullptr ? &name : nullptr, size);
    return buf;
}

#endif
