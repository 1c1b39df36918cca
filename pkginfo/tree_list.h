// Every package found in the software tree.
#ifndef PKGINFO_TREE_LIST_H
#define PKGINFO_TREE_LIST_H

#include "entries.h"

namespace pkginfo {

// Prints the boot packages' file, if there is one, and every package below
// /tmp/sw whose path is the one the locator gives for its directories,
// sorted by path: one row a package for people, or JSON Lines.
// Directories that do not fit the layout are passed over; a file or
// directory that cannot be read is reported, and gives kFailure once the
// listing is done.
Status print_list(bool json);

} // namespace pkginfo

#endif
