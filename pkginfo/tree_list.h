// Every package found in the software tree, or those of one card.
#ifndef PKGINFO_TREE_LIST_H
#define PKGINFO_TREE_LIST_H

#include "status.h"
#include "subcommand.h"

namespace pkginfo {

// `pkginfo list`: prints the packages below /tmp/sw that the request's
// filter takes and whose path is the one the locator gives for their
// directories, sorted by path, a record each in the request's form.
// Unfiltered, the boot packages' file comes first, if there is one.
// Directories that do not fit the layout are passed over, as is a package
// whose file is gone; a file or directory that cannot be read is reported,
// as is a package the form cannot hold, and gives kFailure once the
// listing is done.  A card the filter names that has no directory in the
// tree is reported, lists nothing, and gives kNotThere.
Status run_list(const Request &request);

} // namespace pkginfo

#endif
