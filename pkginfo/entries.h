// What every part of the command shares: its exit statuses, the three
// entries of a package information file, and the forms of output.
#ifndef PKGINFO_ENTRIES_H
#define PKGINFO_ENTRIES_H

namespace pkginfo {

// Exit statuses, as grep and dpkg-query have them.
enum Status { kSuccess = 0, kNotThere = 1, kFailure = 2 };

// One entry of a file: its label for people, its field in JSON and shell
// output, and its key.
struct EntryKind {
    const char *label;
    const char *field;
    const char *key;
};
inline constexpr EntryKind kEntryKinds[3] = {
    {"name", "name", "Name"},
    {"version", "version", ".Version"},
    {"card types", "card_types", ".CardTypes"},
};

// Values are at most 250 bytes.
using Value = char[256];

struct Entries {
    Value values[3];
    bool found[3];
};

// The forms of output: for people, shell assignments, JSON, or a format of
// the caller's (custom_format.h).
enum class Format { people, shell, json, custom };

} // namespace pkginfo

#endif
