// The three entries of one package information file and the ways the
// command prints them.
#ifndef PKGINFO_ENTRIES_H
#define PKGINFO_ENTRIES_H

#include <cstddef>
#include <cstdio>

namespace pkginfo {

// Exit statuses, as grep and dpkg-query have them.
enum Status { kSuccess = 0, kNotThere = 1, kFailure = 2 };

// One entry of a file: the subcommand that prints it, its label for people
// and its field in JSON and shell output, and its key.
struct EntryKind {
    const char *subcommand;
    const char *label;
    const char *field;
    const char *key;
};
extern const EntryKind kEntryKinds[3];

// Values are at most 250 bytes.
using Value = char[256];

struct Entries {
    Value values[3];
    bool found[3];
};

// Reads the entry `kind` of the file at `path` and prints its bare value,
// escaped as for people on a terminal; reports and returns kNotThere or
// kFailure where there is none.
Status print_entry(const char *path, const EntryKind &kind);

enum class Format { people, shell, json };

// Prints the three entries of the file at `path` in `format`; every missing
// entry is reported, and gives kNotThere.  The shell form always prints
// its three assignments, the empty string for what was not read, so that
// an eval of it never keeps an earlier file's values.
Status print_show(const char *path, Format format);

} // namespace pkginfo

#endif
