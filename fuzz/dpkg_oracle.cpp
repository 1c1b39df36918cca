#include "dpkg_oracle.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#define LIBDPKG_VOLATILE_API 1
extern "C" {
#include <dpkg/dpkg-db.h>
#include <dpkg/error.h>
#include <dpkg/version.h>
}

namespace {

bool orders_as_itself(int byte)
{
    return byte == 0 || byte == '~' || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
           (byte >= 'A' && byte <= 'Z');
}

// dpkg weighs each byte that is no digit, letter or ~ by its value as a
// char, above every letter.  Where char is signed, bytes from 0x80 up come
// before the ASCII ones; this permutation of those bytes gives dpkg's
// signed order of the permuted bytes as the unsigned order of the bytes,
// and is the identity where char is unsigned.
std::array<unsigned char, 256> unsigned_reading()
{
    std::array<unsigned char, 256> permutation{};
    std::vector<int> others;
    for (int byte = 0; byte < 256; ++byte) {
        permutation[byte] = static_cast<unsigned char>(byte);
        if (!orders_as_itself(byte)) {
            others.push_back(byte);
        }
    }
    std::vector<int> as_dpkg_reads = others;
    std::stable_sort(as_dpkg_reads.begin(), as_dpkg_reads.end(),
                     [](int a, int b) { return static_cast<char>(a) < static_cast<char>(b); });
    for (std::size_t i = 0; i < others.size(); ++i) {
        permutation[others[i]] = static_cast<unsigned char>(as_dpkg_reads[i]);
    }
    return permutation;
}

std::string read_unsigned(const std::string &text)
{
    static const std::array<unsigned char, 256> permutation = unsigned_reading();
    std::string permuted = text;
    for (char &byte : permuted) {
        byte = static_cast<char>(permutation[static_cast<unsigned char>(byte)]);
    }
    return permuted;
}

} // namespace

DpkgVersion dpkg_parse(const std::string &text)
{
    dpkg_version version{0, nullptr, nullptr};
    dpkg_error error{DPKG_MSG_NONE, 0, nullptr};
    DpkgVersion parsed{DpkgVersion::Syntax::good, "", 0, "", ""};
    if (parseversion(&version, text.c_str(), &error) != 0) {
        parsed.syntax = error.type == DPKG_MSG_WARN ? DpkgVersion::Syntax::warned : DpkgVersion::Syntax::refused;
        parsed.why = error.str != nullptr ? error.str : "";
    }
    parsed.epoch = version.epoch;
    parsed.upstream = version.version != nullptr ? version.version : "";
    parsed.revision = version.revision != nullptr ? version.revision : "";
    dpkg_error_destroy(&error);
    // parseversion's strings live in dpkg's own pool until it is emptied.
    nffreeall();
    return parsed;
}

int dpkg_order(const DpkgVersion &a, const DpkgVersion &b)
{
    const std::string a_upstream = read_unsigned(a.upstream);
    const std::string a_revision = read_unsigned(a.revision);
    const std::string b_upstream = read_unsigned(b.upstream);
    const std::string b_revision = read_unsigned(b.revision);
    const dpkg_version x{a.epoch, a_upstream.c_str(), a_revision.c_str()};
    const dpkg_version y{b.epoch, b_upstream.c_str(), b_revision.c_str()};
    return dpkg_version_compare(&x, &y);
}
