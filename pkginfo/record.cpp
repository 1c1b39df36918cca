#include "record.h"

#include "tree.h"

#include <cstdio>

namespace pkginfo {

namespace {

constexpr Field kPlaceFields[kPlaceFieldCount] = {
    {"path", "path", false},      {"type", "type", false},       {"slot", "slot", true},
    {"subslot", "subslot", true}, {"package", "package", false},
};

// Writes `number` in decimal to `text`, as "%d" would, in less than a
// format's cost.
void put_decimal(int number, char (&text)[12])
{
    char digits[12];
    std::size_t count = 0;
    // In unsigned arithmetic, where INT_MIN's magnitude fits.
    unsigned magnitude = number < 0 ? 0U - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    std::size_t length = 0;
    if (number < 0) {
        text[length++] = '-';
    }
    while (count > 0) {
        text[length++] = digits[--count];
    }
    text[length] = '\0';
}

} // namespace

void set_place(Record *record, int type, int slot, int subslot, const char *package)
{
    record->type = kCardTypeNames[type];
    put_decimal(slot, record->slot);
    put_decimal(subslot == -1 ? 0 : subslot, record->subslot);
    record->package = package;
}

Field field(std::size_t index)
{
    if (index < kPlaceFieldCount) {
        return kPlaceFields[index];
    }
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
