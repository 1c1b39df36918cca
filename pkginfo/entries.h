// The entries of a package information file that the command reads, a row
// each: every form of output, the reader's pass and the messages take them
// from this table.
#ifndef PKGINFO_ENTRIES_H
#define PKGINFO_ENTRIES_H

#include <cstddef>
#include <iterator>

namespace pkginfo {

// What check holds a value to, besides what it holds every value to.
enum class ValueRule {
    text,    // an empty value is a warning
    version, // a version as dpkg takes it; an empty one is an error
};

struct EntryKind {
    const char *key;   // in the file
    const char *field; // the JSON key, the shell variable, the --format field
    const char *label; // for people
    int column;        // the width of its column in list's rows for people
    ValueRule rule;
};

inline constexpr EntryKind kEntryKinds[] = {
    {"Name", "name", "name", 20, ValueRule::text},
    {".Version", "version", "version", 16, ValueRule::version},
    {".CardTypes", "card_types", "card types", 0, ValueRule::text},
};
inline constexpr std::size_t kEntryCount = std::size(kEntryKinds);

// Values are at most 250 bytes.
using Value = char[256];

struct Entries {
    Value values[kEntryCount];
    bool found[kEntryCount];
};

} // namespace pkginfo

#endif
