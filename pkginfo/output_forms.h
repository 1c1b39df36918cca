// The forms of output, one printer each for show's entries and list's
// records alike: for people, shell assignments, JSON, or a format of the
// caller's (custom_format.h).
#ifndef PKGINFO_OUTPUT_FORMS_H
#define PKGINFO_OUTPUT_FORMS_H

#include "record.h"
#include "status.h"
#include "subcommand.h"

namespace pkginfo {

// What is printed of a record: its entries (show), or the whole of it,
// place and entries, a line each (list).
enum class Scope { entries, whole };

// Writes what comes before the records of a listing in `format`: the
// heading of the rows for people.
void put_heading(Format format, bool escape);

// Writes `record` in `format` to stdout, of `scope`, with `custom` the
// caller's format for Format::custom; with `escape` (for a terminal),
// escaped as put_text escapes.  What is not there is '' for the shell,
// null in JSON, a dash in a row, and left out of show's lines.  kFailure,
// reported, where the form cannot hold the record: a path with a line feed
// in a line of assignments, a control byte in a --format field.
Status put_record(const Record &record, Format format, Scope scope, const CustomFormat &custom, bool escape);

} // namespace pkginfo

#endif
