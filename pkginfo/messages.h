// The command's messages: one line each on stderr, after stdout is
// flushed, made of the command's own words and of data from outside (a
// path, an argument), each datum quoted as its caller asks, as coreutils'
// quote() and quotef() quote a name, on a pipe as on a terminal.
#ifndef PKGINFO_MESSAGES_H
#define PKGINFO_MESSAGES_H

#include "status.h"

#include <initializer_list>

namespace pkginfo {

// A part of a message: the command's own words, written as they are, or a
// datum, quoted (see quoted() and named()).  A control byte in a datum
// goes out as $'\ooo'; a long one is cut in its middle, so that the rest of
// the message, the reason above all, always shows.
struct Part {
    enum class Quoting { none, always, where_needed };
    // Words convert to a part, as messages are mostly words.
    // cppcheck-suppress noExplicitConstructor
    Part(const char *words) : text(words) {} // NOLINT(google-explicit-constructor,hicpp-explicit-conversions)
    Part(const char *datum, Quoting how) : text(datum), quoting(how) {}

    const char *text;
    Quoting quoting = Quoting::none;
};

// `datum`, always between single quotes, as coreutils' quote().
inline Part quoted(const char *datum)
{
    return {datum, Part::Quoting::always};
}

// `datum`, between single quotes only where it needs them (a blank, a
// quote, a character the shell takes for its own), as coreutils' quotef()
// names a file.
inline Part named(const char *datum)
{
    return {datum, Part::Quoting::where_needed};
}

// Writes "pkginfo: " and `parts`, one after the other, as one line to
// stderr.
void complain(std::initializer_list<Part> parts);

// Has usage errors point at the help of the subcommand `name`, once it is
// known, rather than the command's.
void point_usage_errors_at(const char *name);

// Reports a usage error, as complain does, and how to get help; kFailure.
Status usage_error(std::initializer_list<Part> parts);

} // namespace pkginfo

#endif
