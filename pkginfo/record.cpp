/*
 * Gives the fields of a record one numbering that the printers loop over: the place first, then
 * the entries in kEntryKinds order. field describes an index and field_text gives its value, so
 * the two must agree on that order.
 */
#include "record.h"

#include "operands.h"

#include <cstdio>

namespace pkginfo {

namespace {

constexpr Field kPlaceFields[kPlaceFieldCount] = {
    {"path", "path", false},      {"type", "type", false},       {"slot", "slot", true},
    {"subslot", "subslot", true}, {"package", "package", false},
};

} // namespace

void set_place(Record *record, int type, int slot, int subslot, const char *package)
{
    // The type indexes the table unchecked, so it must be 0 to 3; once set, it marks the record as
    // placed.
    record->type = kCardTypeNames[type];
    std::snprintf(record->slot, sizeof record->slot, "%d", slot);
    std::snprintf(record->subslot, sizeof record->subslot, "%d", subslot == -1 ? 0 : subslot);
    record->package = package;
}

Field field(std::size_t index)
{
    if (index < kPlaceFieldCount) {
        return kPlaceFields[index];
    }
    // Index 5 is row 0 of kEntryKinds; nothing checks that the index is below kFieldCount.
    const EntryKind &entry = kEntryKinds[index - kPlaceFieldCount];
    return {entry.field, entry.label, false};
}

const char *field_text(const Record &record, std::size_t index)
{
    const bool placed = record.type != nullptr;
    switch (index) {
    case 0:
        return record.path;
    case 1:
        return record.type;
    case 2:
        // The array itself is never null, so the type has to tell a missing slot.
        return placed ? record.slot : nullptr;
    case 3:
        return placed ? record.subslot : nullptr;
    case 4:
        return record.package;
    default: {
        const std::size_t entry = index - kPlaceFieldCount;
        return record.entries.found[entry] ? record.entries.values[entry] : nullptr;
    }
    }
}

} // namespace pkginfo
