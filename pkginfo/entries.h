// The three entries of one package information file and the ways the
// command prints them.
#ifndef PKGINFO_ENTRIES_H
#define PKGINFO_ENTRIES_H

#include <cstddef>
#include <cstdio>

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

// The forms of output: for people, shell assignments, JSON, or a format of
// the caller's (custom_format.h).
enum class Format { people, shell, json, custom };

struct Record;

// Prints the three entries of the file at `path` in `format`, with
// `custom` the caller's format and `place` where the file lies in the
// tree, for it; every missing entry is reported, and gives kNotThere.  The
// shell form always prints its three assignments, the empty string for
// what was not read, so that an eval of it never keeps an earlier file's
// values.
Status print_show(const char *path, Format format, const char *custom, const Record &place);

} // namespace pkginfo

#endif
