// The software tree's layout, which the locator writes and the command
// walks: DIR/TYPE/SLOT/SUBSLOT/PACKAGE/TAIL below the tree, and one file
// for every boot package.
#ifndef PKG_UTILS_LAYOUT_H
#define PKG_UTILS_LAYOUT_H

namespace pkg_layout {

inline constexpr char kTree[] = "/tmp/sw";
// A package's file, in its directory.
inline constexpr char kTail[] = "mount/.pkginfo";
// A package whose name begins so is a boot package, whose file is kBootPath.
inline constexpr char kBootPrefix[] = "rp_boot";
inline constexpr char kBootPath[] = "/.pkginfo";

} // namespace pkg_layout

#endif
