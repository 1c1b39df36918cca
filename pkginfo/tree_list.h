// Every package found in the software tree, or those of one card.
#ifndef PKGINFO_TREE_LIST_H
#define PKGINFO_TREE_LIST_H

#include "entries.h"

namespace pkginfo {

// Which packages a listing takes: all of them, or those of one card type,
// of one card (a slot of the type), or of one subslot of a card, each
// given as the locator takes it.
struct ListFilter {
    int card_type = -1; // -1 for every card type
    bool by_slot = false;
    int slot = 0;
    bool by_subslot = false;
    int subslot = 0;
};

// Prints the packages below /tmp/sw that `filter` takes and whose path is
// the one the locator gives for their directories, sorted by path, in
// `format`: a row a package for people, a line of shell assignments, JSON
// Lines, or the caller's format `custom`.  Unfiltered, the boot packages'
// file comes first, if there is one.  Directories that do not fit the layout are passed over; a file
// or directory that cannot be read is reported, as is a package the shell
// form cannot put on one line, and gives kFailure once the listing is done.
Status print_list(Format format, const char *custom, const ListFilter &filter);

} // namespace pkginfo

#endif
