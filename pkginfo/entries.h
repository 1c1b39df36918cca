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

// What check holds a value of a package in the tree to, against its place.
enum class PlaceRule {
    none,
    names_package,      // the name of the package's directory
    declares_card_type, // a word of it the card type it is installed under
};

struct EntryKind {
    const char *key;   // in the file
    const char *field; // the JSON key, the shell variable, the --format field
    const char *label; // for people
    int column;        // the width of its column in list's rows for people
    bool required;     // a file without it is in error for check, and not there for show
    ValueRule rule;
    PlaceRule place;
};

inline constexpr EntryKind kEntryKinds[] = {
    {"Name", "name", "name", 20, true, ValueRule::text, PlaceRule::names_package},
    {".Version", "version", "version", 16, true, ValueRule::version, PlaceRule::none},
    {".CardTypes", "card_types", "card types", 0, true, ValueRule::text, PlaceRule::declares_card_type},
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
