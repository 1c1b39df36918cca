// The command's exit statuses, as grep and dpkg-query have them.
#ifndef PKGINFO_STATUS_H
#define PKGINFO_STATUS_H

namespace pkginfo {

enum Status {
    kSuccess = 0,
    kNotThere = 1, // a file, an entry or a card asked for is not there
    kFailure = 2,  // a usage error, or any other failure
};

// compare-versions: the relation does not hold.
constexpr Status kDoesNotHold = kNotThere;
// check: an error was found.
constexpr Status kErrorFound = kNotThere;

} // namespace pkginfo

#endif
