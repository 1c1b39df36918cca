// Output in a format of the caller's, as dpkg-query's --showformat: each
// ${field} or ${field;width} stands for a field of a package's record, and
// \n, \t and \\ are escapes; nothing else is added.
#ifndef PKGINFO_CUSTOM_FORMAT_H
#define PKGINFO_CUSTOM_FORMAT_H

#include "entries.h"

#include <cstddef>
#include <cstdio>

namespace pkginfo {

// A package's record: where its file is, null where the file has no place
// in the tree (a FILE operand, the boot packages' file), and its entries.
struct Record {
    const char *path;
    const char *type;
    const char *slot;
    const char *subslot;
    const char *package;
    const Entries *entries;
};

// Why `format` cannot be used, as a message whose %s takes what is at
// fault (copied into `fault`, of `size` bytes), or null where it can.
const char *format_fault(const char *format, char *fault, std::size_t size);

// Writes `record` in `format`, which format_fault accepts: a missing entry
// or place is an empty field.  With `escape`, values are escaped as
// put_for_people escapes them.
void put_formatted(const char *format, const Record &record, bool escape, std::FILE *out);

} // namespace pkginfo

#endif
