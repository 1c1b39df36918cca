// check's reading of one package information file's bytes, line by line
// as the readers take them: what they will not see, and why.
#ifndef PKGINFO_FILE_CHECK_H
#define PKGINFO_FILE_CHECK_H

#include "check_report.h"
#include "entries.h"

#include <cstddef>

namespace pkginfo {

// Each key's first entry as the readers give it, its line (0 where the
// file has none) and the column its value begins at.
struct CheckedEntries {
    Value values[kEntryCount];
    std::size_t lines[kEntryCount];
    std::size_t columns[kEntryCount];
};

// Reports to `report` what the readers will not see in the `size` bytes
// at `data`, the contents of the file `path`, and fills `entries`.
void check_contents(const char *data, std::size_t size, const char *path, Report &report, CheckedEntries *entries);

} // namespace pkginfo

#endif
