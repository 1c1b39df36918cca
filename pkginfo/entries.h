// The entries of a package information file that the command reads, a row
// each: every form of output, the reader's pass and the messages take them
// from this table.
#ifndef PKGINFO_ENTRIES_H
#define PKGINFO_ENTRIES_H

#include <cstddef>
#include <iterator>

namespace pkginfo {

struct EntryKind {
    const char *key;   // in the file
    const char *field; // the JSON key, the shell variable, the --format field
    const char *label; // for people
    int column;        // the width of its column in list's rows for people
};

inline constexpr EntryKind kEntryKinds[] = {
    {"Name", "name", "name", 20},
    {".Version", "version", "version", 16},
    {".CardTypes", "card_types", "card types", 0},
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
