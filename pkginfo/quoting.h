// Text from files written out as data: quoted for the shell, escaped for
// JSON, or made harmless for a terminal.  What a terminal is shown as it
// is follows the locale's codeset, as GNU ls has it: a character the
// locale calls printable and that is no bidirectional control.
#ifndef PKGINFO_QUOTING_H
#define PKGINFO_QUOTING_H

#include <cstddef>
#include <cstdio>

namespace pkginfo {

// Loads the character type locale the environment names, once.
void load_locale();

// Whether loading the locale named by LC_ALL, LC_CTYPE or LANG can change
// what is printed.  It can in a locale whose codeset is not UTF-8, whose
// whitespace trims values, and on a terminal, where escaping depends on
// the codeset.  In a UTF-8 locale, as in C, only the six ASCII spaces are
// whitespace, so the C locale prints the same elsewhere.  Loading a locale
// costs much of a start, which scripts pay in loops; a message loads it
// anyway.
bool locale_changes_output();

// Writes `text` between single quotes, so that sh reads back exactly its
// bytes and runs nothing: each quote in it becomes '\''.  With `escape`
// (for a terminal), what a terminal would not show as it is goes outside
// the quotes as $'\ooo', exactly where ls --quoting-style=shell-escape
// puts it: 'a'$'\033''b'.  bash and busybox's ash read that back as the
// same bytes.
void put_shell_quoted(const char *text, bool escape, std::FILE *out);

// Writes the assignment `variable`=`value`, quoted as put_shell_quoted
// does, and then `end`.
void put_shell_assignment(const char *variable, const char *value, bool escape, char end, std::FILE *out);

// Writes `text` as a JSON string of valid UTF-8: quotes, backslashes and
// control characters escaped, each sequence that is not UTF-8 (a cut one
// too) as \ufffd, every other byte as it is.  With `escape` (for a
// terminal), every character a terminal would not show as it is becomes a
// \u escape, and every one past ASCII where the locale's codeset is not
// UTF-8: the same JSON value.
void put_json_string(const char *text, bool escape, std::FILE *out);

// Writes `text`: with `escape` (for a terminal), each byte of what a
// terminal would not show as it is as \xHH, so that a file can neither
// drive the terminal nor reorder what it shows; otherwise as it is.
void put_text(const char *text, bool escape, std::FILE *out);

// Writes `text` as it is, as gcc writes a file name, but for what would
// break the line: each control byte (C0 or DEL) as \xHH, and with
// `escape` (for a terminal) all that put_text escapes.
void put_in_line(const char *text, bool escape, std::FILE *out);

// Whether text for people written to stdout is escaped: when it is a
// terminal.
bool escapes_output();

// Writes `text` as a message names a datum (see messages.h): quoted
// always, or only where it needs quoting, a control byte outside the
// quotes as $'\ooo'.
void put_name(const char *text, bool always, std::FILE *out);

// Whether `text` is well-formed UTF-8 throughout.
bool is_utf8(const char *text);

// Whether the first `length` bytes of `text` hold a control byte (C0 or
// DEL), which would split or forge a row of text.
bool has_control_byte(const char *text, std::size_t length);

} // namespace pkginfo

#endif
