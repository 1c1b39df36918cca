// Text from files written out as data: quoted for the shell, escaped for
// JSON, or made harmless for a terminal.
#ifndef PKGINFO_TEXT_OUTPUT_H
#define PKGINFO_TEXT_OUTPUT_H

#include <cstdio>

namespace pkginfo {

// Writes `text` between single quotes, so that sh reads back exactly its
// bytes and runs nothing: each quote in it becomes '\''.  With `escape`
// (for a terminal), what put_for_people escapes goes outside the quotes as
// $'\ooo', as GNU ls quotes a name for a terminal: 'a'$'\033''b'.  bash,
// ash and dash read that back as the same bytes, and a terminal shows it
// rather than obeying it.
void put_shell_quoted(const char *text, bool escape, std::FILE *out);

// Writes the assignment `variable`=`value`, quoted as put_shell_quoted
// does, and then `end`.
void put_shell_assignment(const char *variable, const char *value, bool escape, char end, std::FILE *out);

// Writes `text` as a JSON string of valid UTF-8: quotes, backslashes and
// control characters escaped, each sequence that is not UTF-8 (a cut one
// too) as \ufffd, every other byte as it is.  With `escape` (for a
// terminal), DEL, the C1 controls and the bidirectional controls are
// written as \u escapes too, and every character past ASCII where the
// locale's codeset is not UTF-8: the same JSON value.
void put_json_string(const char *text, bool escape, std::FILE *out);

// Writes `text` for a person: with `escape`, control characters (C0, DEL,
// and C1, as the locale encodes them) and, in UTF-8, the bidirectional
// controls as \xHH, so that a file cannot drive the terminal nor reorder
// what it shows; otherwise as it is.
void put_for_people(const char *text, bool escape, std::FILE *out);

// Whether text for people written to `out` is escaped: when it is a
// terminal.
bool escapes_for(std::FILE *out);

// Writes "pkginfo: " and a message to stderr, escaped as put_for_people
// does when stderr is a terminal: `format`, whose first %s takes `data`
// and whose second, if any, takes `detail`.  Data from outside (a path, an
// argument) is cut in its middle where it is long, so that the rest of the
// message, the reason above all, always shows.
void complain(const char *format, const char *data = "", const char *detail = "");

} // namespace pkginfo

#endif
