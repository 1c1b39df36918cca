// A package's record, built once the same way for show and list: where its
// file is, its place in the tree, and its entries; and the fields that
// every form of output prints of it.
#ifndef PKGINFO_RECORD_H
#define PKGINFO_RECORD_H

#include "entries.h"

#include <cstddef>

namespace pkginfo {

struct Record {
    const char *path = nullptr;
    // Its place in the tree; none (a null type) for a file that has none:
    // a FILE operand, the boot packages' file.
    const char *type = nullptr;
    char slot[12] = "";
    char subslot[12] = "";
    const char *package = nullptr;
    Entries entries{};
};

// Gives `record` the place of the package `package` on card type `type`,
// `slot` and `subslot`, as the locator writes them: a subslot of -1 as 0.
void set_place(Record *record, int type, int slot, int subslot, const char *package);

// A field of a record: its name, its label for people's rows, and whether
// JSON gives it as a number.
struct Field {
    const char *name;
    const char *label;
    bool number;
};

// The place's fields, then one a kEntryKinds row.
constexpr std::size_t kPlaceFieldCount = 5;
constexpr std::size_t kFieldCount = kPlaceFieldCount + kEntryCount;
Field field(std::size_t index);

// The text of field `index` of `record`; null where it has none.
const char *field_text(const Record &record, std::size_t index);

} // namespace pkginfo

#endif
