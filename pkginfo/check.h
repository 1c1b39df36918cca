// `pkginfo check`: what the readers will not see in a package information
// file, or in the tree, told to whoever writes a package or boots a card.
#ifndef PKGINFO_CHECK_H
#define PKGINFO_CHECK_H

#include "status.h"
#include "subcommand.h"

namespace pkginfo {

// Checks the request's files, or the packages of the tree its filter
// takes, and writes a line a finding (FILE:LINE:COLUMN: error: TEXT), or JSON
// Lines with --json: kSuccess where no finding is an error (with
// --werror, none at all), kNotThere where one is or where the card the
// filter names is not in the tree.  With more than one file, the count of
// findings goes to stderr at the end.
Status run_check(const Request &request);

} // namespace pkginfo

#endif
