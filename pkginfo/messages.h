// The command's lines about data: made of its own words and of data from
// outside (a path, an argument, a file's bytes), each datum quoted as its
// caller asks, as coreutils' quote() and quotef() quote a name, on a pipe
// as on a terminal.  Messages are such lines, one each on stderr after
// stdout is flushed; so is the text of check's findings.
#ifndef PKGINFO_MESSAGES_H
#define PKGINFO_MESSAGES_H

#include "status.h"

#include <cstddef>
#include <cstdio>
#include <initializer_list>

namespace pkginfo {

// A part of a line about data, a message or a finding: the command's own
// words, written as they are, a datum, quoted (see quoted() and named()),
// or a number.  A control byte in a datum goes out as $'\ooo'; a long one
// is cut in its middle, so that the rest of the line, the reason above
// all, always shows.
struct Part {
    enum class Kind { words, quoted, named, number };
    // Words convert to a part, as lines are mostly words.
    // cppcheck-suppress noExplicitConstructor
    Part(const char *words) : text(words) {} // NOLINT(google-explicit-constructor,hicpp-explicit-conversions)
    Part(const char *datum, std::size_t datum_length, Kind how) : text(datum), length(datum_length), kind(how) {}

    // A datum's length where it is not ended by a NUL alone.
    static constexpr std::size_t kToItsEnd = static_cast<std::size_t>(-1);

    const char *text;
    std::size_t length = kToItsEnd; // a datum's bytes, which a NUL among them ends
    Kind kind = Kind::words;
    std::size_t number = 0;
};

// `datum`, always between single quotes, as coreutils' quote().
inline Part quoted(const char *datum)
{
    return {datum, Part::kToItsEnd, Part::Kind::quoted};
}

// The `length` bytes at `bytes`, such as a file's, quoted as quoted()
// quotes.
inline Part quoted(const char *bytes, std::size_t length)
{
    return {bytes, length, Part::Kind::quoted};
}

// `datum`, between single quotes only where it needs them (a blank, a
// quote, a character the shell takes for its own), as coreutils' quotef()
// names a file.
inline Part named(const char *datum)
{
    return {datum, Part::kToItsEnd, Part::Kind::named};
}

// `value`, a number, in decimal.
inline Part decimal(std::size_t value)
{
    Part part{"", Part::kToItsEnd, Part::Kind::number};
    part.number = value;
    return part;
}

// Writes `parts`, one after the other, to `out`.
void put_parts(std::initializer_list<Part> parts, std::FILE *out);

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
