// Text from files written out as data: quoted for the shell, escaped for
// JSON, or made harmless for a terminal.  What a terminal is shown as it
// is follows the locale's codeset, as GNU ls has it: a character the
// locale calls printable and that is no bidirectional control.
#ifndef PKGINFO_TEXT_OUTPUT_H
#define PKGINFO_TEXT_OUTPUT_H

#include "status.h"

#include <cstddef>
#include <cstdio>

namespace pkginfo {

// Loads the character type locale the environment names, once.
void load_locale();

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

// Writes `text` as a message names it (see complain): quoted always, or
// only where it needs quoting, a control byte outside the quotes.
void put_name(const char *text, bool always, std::FILE *out);

// Whether `text` is well-formed UTF-8 throughout.
bool is_utf8(const char *text);

// Whether the first `length` bytes of `text` hold a control byte (C0 or
// DEL), which would split or forge a row of text.
bool has_control_byte(const char *text, std::size_t length);

// Writes "pkginfo: " and a one-line message to stderr: `format`, whose
// first %s takes `data` and whose second, if any, takes `detail`.  `data`
// comes from outside (a path, an argument), and is quoted as coreutils'
// messages quote a name, on a pipe as on a terminal: where the format has
// it between single quotes ('%s'), always, those quotes becoming its own;
// elsewhere only where it needs quoting.  A control byte in it goes out as
// $'\ooo'.  Where it is long, it is cut in its middle, so that the rest
// of the message, the reason above all, always shows.  Without `data`,
// the format's %s takes `detail`.
void complain(const char *format, const char *data = nullptr, const char *detail = "");

// Has usage errors point at the help of the subcommand `name`, once it is
// known, rather than the command's.
void point_usage_errors_at(const char *name);

// Reports a usage error, as complain does, and how to get help; kFailure.
Status usage_error(const char *format, const char *data = nullptr, const char *detail = "");

} // namespace pkginfo

#endif
