// A package's record, built once the same way for show and list: where its
// file is, its place in the tree, and its entries; and the fields that
// every form of output prints of it.
#ifndef PKGINFO_RECORD_H
#define PKGINFO_RECORD_H

#include "entries.h"

#include <array>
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

// A field of a record, a row of the fields every form prints: the place's,
// then one a kEntryKinds row.
struct Field {
    const char *name;  // the JSON key, the shell variable, the --format field
    const char *label; // for people
    // The width of its column in list's rows for people (0 for the last),
    // or kNoColumn.
    int column;
    bool number; // JSON gives it as a number
    // The text of a place field of a record, null where it has none.
    const char *(*place)(const Record &record);
    // The entry it is; null for a place field.
    const EntryKind *entry;
    // What list's row for people shows in its column, where it differs.
    const char *(*shown)(const Record &record);
};

constexpr int kNoColumn = -1;

// kPlaceFieldCount place fields, then the entries'.
constexpr std::size_t kPlaceFieldCount = 5;
constexpr std::size_t kFieldCount = kPlaceFieldCount + kEntryCount;
extern const std::array<Field, kFieldCount> kFields;

// The field of the entry `entry` of kEntryKinds.
constexpr std::size_t entry_field(std::size_t entry)
{
    return kPlaceFieldCount + entry;
}

// The text of field `field` of `record`; null where it has none.
const char *field_text(const Record &record, const Field &field);

} // namespace pkginfo

#endif
