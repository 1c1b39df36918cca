// dpkg's own library as the oracle of what is a version and how versions
// order: its parseversion and dpkg_version_compare, from Debian's
// libdpkg-dev, linked into the fuzz targets alone.
#ifndef PKG_UTILS_FUZZ_DPKG_ORACLE_H
#define PKG_UTILS_FUZZ_DPKG_ORACLE_H

#include <string>

// What dpkg makes of a version string.
struct DpkgVersion {
    enum class Syntax { good, warned, refused } syntax;
    std::string why; // dpkg's reason for anything but good
    unsigned epoch;
    std::string upstream;
    std::string revision;
};

// `text` as dpkg's parseversion takes it (an empty string is refused).
DpkgVersion dpkg_parse(const std::string &text);

// Less than, equal to or greater than 0 as `a` sorts before, with or after
// `b` in dpkg's order, reading a byte past ASCII as an unsigned char, as
// dpkg does where char is unsigned (the cards' ARM).
int dpkg_order(const DpkgVersion &a, const DpkgVersion &b);

#endif
