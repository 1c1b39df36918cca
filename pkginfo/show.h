// The subcommands of one package: the path of its file, the bare value of
// one entry, and show's entries in each form of output.
#ifndef PKGINFO_SHOW_H
#define PKGINFO_SHOW_H

#include "status.h"
#include "subcommand.h"

namespace pkginfo {

// `pkginfo path`: the path that the locator gives for the identity.
Status run_path(const Request &request);

// `pkginfo name`, `version`, `card-types`: reads the request's entry of
// its file and prints its bare value, escaped on a terminal; reports and
// returns kNotThere or kFailure where there is none.
Status run_entry(const Request &request);

// `pkginfo show`: prints the entries of the request's file in its form;
// every missing entry that the form prints is reported, and gives
// kNotThere.  The shell form always prints its assignments, the empty
// string for what was not read, so that an eval of it never keeps an
// earlier file's values.  The place of an identity's file is its record's,
// as list gives it: none for a FILE operand or the boot packages' file.
Status run_show(const Request &request);

} // namespace pkginfo

#endif
