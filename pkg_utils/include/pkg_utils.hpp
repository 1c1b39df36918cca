/*
 * pkg_utils.hpp -- the C++ interface of libpkg_utils: the same operations
 * as pkg_utils.h, which it includes, without fixed buffers.  Paths and
 * values come back as std::string, never cut for lack of room.  A value
 * that runs past the 255 bytes of its line that the format examines is
 * still cut there, as in C.  Results must not be dropped: the functions
 * and entry are [[nodiscard]].  Reading errors come
 * back as std::error_code values of std::generic_category(), which compare
 * with std::errc.  Everything here is inline over the C operations, so the
 * shared object and its ABI stay exactly those of the C interface.  C++17;
 * works with -fno-exceptions and -fno-rtti.  See pkg_utils.hpp(3).
 *
 * The typical road:
 *
 *     auto v = pkg_utils::version(pkg_utils::pkginfo_path(pkg_utils::card_type::fp, 0, -1, "core"));
 *     if (v) std::cout << v.value << '\n'; else std::cerr << v.error.message() << '\n';
 *
 * Thread safety: as the C operations; no state, any number of threads may
 * call anything at once.  The strings returned are the caller's own.
 */
#ifndef PKG_UTILS_HPP
#define PKG_UTILS_HPP

#include "pkg_utils.h"

#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace pkg_utils {

// Card-type codes, as enum pkg_card_type: the directory names "rp", "fp",
// "cc" and the unnamed one.
enum class card_type : int { rp = PKG_CARD_RP, fp = PKG_CARD_FP, cc = PKG_CARD_CC, unnamed = PKG_CARD_UNNAMED };

// The path of the package's information file, never cut for lack of room:
// the result is as long as it needs to be.  Empty where pkg_get_pkginfo_path writes the empty
// string (a name it rejects, a card type outside the enumeration), and also
// for a package name holding a NUL byte.  Boot packages give "/.pkginfo".
[[nodiscard]] inline std::string pkginfo_path(card_type type, int slot, int subslot, std::string_view package)
{
    if (package.find('\0') != std::string_view::npos) {
        return {};
    }
    const std::string name(package);
    // "/tmp/sw/" and a card directory, two numbers with their slashes, the
    // name, "/mount/.pkginfo" and the NUL: sized from the parts.
    constexpr std::size_t number = std::numeric_limits<int>::digits10 + 2; // sign and every digit
    constexpr std::size_t fixed = (sizeof "/tmp/sw/xx/" - 1) + number + 1 + number + 1 + sizeof "/mount/.pkginfo";
    std::string path(fixed + name.size(), '\0');
    pkg_get_pkginfo_path(static_cast<int>(type), slot, subslot, name.c_str(), path.data(), path.size());
    path.resize(std::strlen(path.c_str()));
    return path;
}

// One entry read from a file.
struct [[nodiscard]] entry {
    std::error_code error; // std::generic_category(); empty on success, else the C call's code
    std::string value;     // the whole value on success, else empty
    explicit operator bool() const noexcept { return !error; }
};

namespace detail {

// Runs a C reader with room for any value (at most 250 bytes).
inline entry read_entry(int (*reader)(const char *, char *, size_t), const std::string &path)
{
    // The C call would stop at the NUL and read another file.
    if (path.find('\0') != std::string::npos) {
        return {std::make_error_code(std::errc::invalid_argument), {}};
    }
    char value[256];
    const int code = reader(path.c_str(), value, sizeof value);
    if (code != 0) {
        return {std::error_code(code, std::generic_category()), {}};
    }
    return {{}, value};
}

} // namespace detail

// The entries "Name", ".Version" and ".CardTypes" of the file at `path`.
// On success, error is empty and value holds the value, trimmed of
// surrounding whitespace (the empty string for an empty entry).  Otherwise
// value is empty and error is the C call's code: std::errc::
// no_such_file_or_directory for a missing file or a file without the entry,
// not_a_directory for a path through a regular file, permission_denied,
// and so on; invalid_argument for a path holding a NUL byte.
[[nodiscard]] inline entry name(const std::string &path)
{
    return detail::read_entry(pkg_get_name, path);
}

[[nodiscard]] inline entry version(const std::string &path)
{
    return detail::read_entry(pkg_get_version, path);
}

[[nodiscard]] inline entry card_types(const std::string &path)
{
    return detail::read_entry(pkg_get_card_types, path);
}

} // namespace pkg_utils

#endif /* PKG_UTILS_HPP */
