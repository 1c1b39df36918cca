// The subcommands that read one file: the bare value of one entry, and
// show's three entries in each form of output.
#ifndef PKGINFO_SHOW_H
#define PKGINFO_SHOW_H

#include "entries.h"

namespace pkginfo {

struct Record;

// Reads the entry `kind` of the file at `path` and prints its bare value,
// escaped as for people on a terminal; reports and returns kNotThere or
// kFailure where there is none.
Status print_entry(const char *path, const EntryKind &kind);

// Prints the three entries of the file at `path` in `format`, with
// `custom` the caller's format and `place` where the file lies in the
// tree, for it; every missing entry is reported, and gives kNotThere.  The
// shell form always prints its three assignments, the empty string for
// what was not read, so that an eval of it never keeps an earlier file's
// values.
Status print_show(const char *path, Format format, const char *custom, const Record &place);

} // namespace pkginfo

#endif
