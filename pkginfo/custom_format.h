// Output in a format of the caller's, read as dpkg-query reads its
// --showformat: each ${field} or ${field;width} stands for a field of a
// package's record, \n, \t and \r are escapes, a backslash takes the byte
// after it as it is, and nothing else is added.
#ifndef PKGINFO_CUSTOM_FORMAT_H
#define PKGINFO_CUSTOM_FORMAT_H

#include "record.h"
#include "status.h"

#include <cstddef>
#include <cstdio>

namespace pkginfo {

// The most a width pads or cuts a field to, either way.
constexpr long kWidthLimit = 1000000;

// A part of a format: a run of text, its escapes undone, or a placeholder
// of a field, its width (0 for none) and its alignment.
struct FormatPart {
    const char *text; // null for a placeholder
    std::size_t length;
    std::size_t field; // an index of kFields
    std::size_t width;
    bool left_aligned;
};

// A format read once into its parts, in their order.
struct CustomFormat {
    const FormatPart *parts = nullptr;
    std::size_t count = 0;
};

// Reads `format` into `parsed`, which holds it until the next call: null
// where it can be used; else why it cannot, in words that what is at fault
// (copied into `fault`, of `size` bytes; "" for an empty format, which is
// at fault whole) follows, and a `detail` to add in parentheses, or "".
const char *read_custom_format(const char *format, CustomFormat *parsed, char *fault, std::size_t size,
                               const char **detail);

// The names of a record's fields, separated by blanks.
const char *field_names();

// Whether `format` prints the field `index` of a record.
bool names_field(const CustomFormat &format, std::size_t index);

// Writes `record` in `format`: a missing entry or place is an empty
// field.  With `escape`, values are escaped as put_text escapes them.
// Where a field it prints holds a control byte (C0 or DEL), which would
// split or forge a row, it writes nothing, reports it, and returns
// kFailure.
Status put_formatted(const CustomFormat &format, const Record &record, bool escape, std::FILE *out);

} // namespace pkginfo

#endif
