// Text from files written out as data: quoted for the shell, escaped for
// JSON, or made harmless for a terminal.
#ifndef PKGINFO_TEXT_OUTPUT_H
#define PKGINFO_TEXT_OUTPUT_H

#include <cstdio>

namespace pkginfo {

// Writes `text` between single quotes, so that sh reads back exactly its
// bytes and runs nothing: each quote in it becomes '\''.
void put_shell_quoted(const char *text, std::FILE *out);

// Writes `text` as a JSON string: quotes, backslashes and control
// characters escaped, every other byte as it is.
void put_json_string(const char *text, std::FILE *out);

// Writes `text` for a person: with `escape`, control characters (C0, DEL,
// and C1, as the locale encodes them) as \xHH, so that a file cannot drive
// the terminal; otherwise as it is.
void put_for_people(const char *text, bool escape, std::FILE *out);

// Whether text for people written to `out` is escaped: when it is a
// terminal.
bool escapes_for(std::FILE *out);

// Writes "pkginfo: ", the formatted message and a line feed to stderr; the
// message escaped as put_for_people does when stderr is a terminal.
void complain(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace pkginfo

#endif
