#include "record.h"

#include "tree.h"

#include <utility>

namespace pkginfo {

namespace {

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

const char *path_of(const Record &record)
{
    return record.path;
}

const char *type_of(const Record &record)
{
    return record.type;
}

const char *slot_of(const Record &record)
{
    return record.type != nullptr ? record.slot : nullptr;
}

const char *subslot_of(const Record &record)
{
    return record.type != nullptr ? record.subslot : nullptr;
}

const char *package_of(const Record &record)
{
    return record.package;
}

// A file of no place is named in the package's column by its path.
const char *package_or_path(const Record &record)
{
    return record.package != nullptr ? record.package : record.path;
}

// The place's fields, then one a row of kEntryKinds.
template <std::size_t... Entries>
constexpr std::array<Field, kFieldCount> fields(std::index_sequence<Entries...> /*entries*/)
{
    static_assert(kPlaceFieldCount + sizeof...(Entries) == kFieldCount, "every field has its row");
    return {{
        {"path", "path", kNoColumn, false, path_of, nullptr, nullptr},
        {"type", "type", 7, false, type_of, nullptr, nullptr},
        {"slot", "slot", 11, true, slot_of, nullptr, nullptr},
        {"subslot", "subslot", 11, true, subslot_of, nullptr, nullptr},
        {"package", "package", 20, false, package_of, nullptr, package_or_path},
        {kEntryKinds[Entries].field, kEntryKinds[Entries].label, kEntryKinds[Entries].column, false, nullptr,
         &kEntryKinds[Entries], nullptr}...,
    }};
}

} // namespace

constexpr std::array<Field, kFieldCount> kFields = fields(std::make_index_sequence<kEntryCount>());

void set_place(Record *record, int type, int slot, int subslot, const char *package)
{
    record->type = kCardTypeNames[type];
    put_decimal(slot, record->slot);
    put_decimal(subslot == -1 ? 0 : subslot, record->subslot);
    record->package = package;
}

const char *field_text(const Record &record, const Field &field)
{
    if (field.entry == nullptr) {
        return field.place(record);
    }
    const auto entry = static_cast<std::size_t>(field.entry - kEntryKinds);
    return record.entries.found[entry] ? record.entries.values[entry] : nullptr;
}

} // namespace pkginfo
