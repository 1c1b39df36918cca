#include "custom_format.h"

#include "messages.h"
#include "quoting.h"
#include "record.h"
#include "tree.h"

#include <algorithm>
#include <bsd/string.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pkginfo {

namespace {

// A ${...} of a format: the field it names, its width (0 for none), and
// the byte after its closing brace.
struct Placeholder {
    std::size_t field;
    std::size_t width;
    bool left_aligned;
    const char *end;
};

enum class Parse { ok, unclosed, unknown_field, bad_width, width_too_large };

// Reads the placeholder at `start`, its "${".  The width is read as
// dpkg-query reads it, by strtol with base 0: blanks and a sign before
// it, 010 is 8 and 0x10 is 16.
Parse read_placeholder(const char *start, Placeholder *placeholder)
{
    const char *name = start + 2;
    const char *close = std::strchr(name, '}');
    if (close == nullptr) {
        return Parse::unclosed;
    }
    const auto *semicolon = static_cast<const char *>(std::memchr(name, ';', static_cast<std::size_t>(close - name)));
    const char *name_end = semicolon != nullptr ? semicolon : close;
    const auto length = static_cast<std::size_t>(name_end - name);
    placeholder->field = kFieldCount;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (std::strlen(kFields[i].name) == length && std::strncmp(kFields[i].name, name, length) == 0) {
            placeholder->field = i;
        }
    }
    if (placeholder->field == kFieldCount) {
        return Parse::unknown_field;
    }
    placeholder->width = 0;
    placeholder->left_aligned = false;
    placeholder->end = close + 1;
    if (semicolon != nullptr) {
        char *digits_end = nullptr;
        // Past long, strtol gives LONG_MIN or LONG_MAX, beyond the limit.
        const long width = std::strtol(semicolon + 1, &digits_end, 0);
        if (digits_end != close) {
            return Parse::bad_width;
        }
        if (width > kWidthLimit || width < -kWidthLimit) {
            return Parse::width_too_large;
        }
        placeholder->width = static_cast<std::size_t>(width < 0 ? -width : width);
        placeholder->left_aligned = width < 0;
    }
    return Parse::ok;
}

char unescaped(char escaped)
{
    switch (escaped) {
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'r':
        return '\r';
    default:
        return escaped;
    }
}

// Reads `format` as dpkg-query does, calling `literal` for each byte of
// text and `field` for each placeholder; stops at the first placeholder
// that cannot be read, which `fault` then points to, and says why.  Text
// runs up to the next "${"; a backslash at its end takes the '$' of that
// "${" as its escaped byte, which the placeholder keeps too.
template <typename Literal, typename Field>
Parse read_format(const char *format, const char **fault, Literal literal, Field field)
{
    for (const char *c = format; *c != '\0';) {
        if (c[0] == '$' && c[1] == '{') {
            Placeholder placeholder{};
            const Parse parse = read_placeholder(c, &placeholder);
            if (parse != Parse::ok) {
                *fault = c;
                return parse;
            }
            field(placeholder);
            c = placeholder.end;
            continue;
        }
        const char *run_end = c + 1;
        while (*run_end != '\0' && (run_end[0] != '$' || run_end[1] != '{')) {
            ++run_end;
        }
        for (const char *byte = c; byte < run_end; ++byte) {
            if (*byte != '\\') {
                literal(*byte);
            } else if (*++byte != '\0') {
                literal(unescaped(*byte));
            }
        }
        c = run_end;
    }
    return Parse::ok;
}

const char *field_value(const Record &record, std::size_t index)
{
    const char *text = field_text(record, kFields[index]);
    return text != nullptr ? text : "";
}

// How many bytes of `value` a placeholder prints: all, or as many as its
// width, which cuts what is longer.
std::size_t printed_length(const char *value, const FormatPart &part)
{
    const std::size_t length = std::strlen(value);
    return part.width > 0 ? std::min(length, part.width) : length;
}

void put_blanks(std::size_t count, std::FILE *out)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::fputc(' ', out);
    }
}

// Where a format read lies: its parts, and its runs' bytes, one format a
// run, in memory of the heap's held until the next is read.
FormatPart *format_parts;
char *format_runs;

} // namespace

const char *read_custom_format(const char *format, CustomFormat *parsed, char *fault, std::size_t size,
                               const char **detail)
{
    *detail = "";
    *parsed = {};
    if (*format == '\0') {
        // As dpkg-query refuses it.
        *fault = '\0';
        return "FORMAT may not be empty string";
    }
    // No more parts than bytes, and no longer runs.
    const std::size_t length = std::strlen(format);
    std::free(format_parts);
    std::free(format_runs);
    format_parts = static_cast<FormatPart *>(std::malloc((length + 1) * sizeof *format_parts));
    format_runs = static_cast<char *>(std::malloc(length + 1));
    if (format_parts == nullptr || format_runs == nullptr) {
        strlcpy(fault, "", size);
        return std::strerror(ENOMEM);
    }
    std::size_t count = 0;
    char *run_end = format_runs;
    const char *start = nullptr;
    const Parse parse = read_format(
        format, &start,
        [&](char byte) {
            // Bytes of one run follow each other in format_runs.
            if (count == 0 || format_parts[count - 1].text == nullptr) {
                format_parts[count++] = {run_end, 0, 0, 0, false};
            }
            *run_end++ = byte;
            ++format_parts[count - 1].length;
        },
        [&](const Placeholder &placeholder) {
            format_parts[count++] = {nullptr, 0, placeholder.field, placeholder.width, placeholder.left_aligned};
        });
    if (parse == Parse::ok) {
        *parsed = {format_parts, count};
        return nullptr;
    }
    const char *close = std::strchr(start, '}');
    const std::size_t shown = close != nullptr ? static_cast<std::size_t>(close - start) + 1 : std::strlen(start);
    strlcpy(fault, start, std::min(size, shown + 1));
    switch (parse) {
    case Parse::unclosed:
        return "FORMAT has a '${' that is not closed";
    case Parse::unknown_field: {
        static char fields[512];
        std::snprintf(fields, sizeof fields, "fields: %s", field_names());
        *detail = fields;
        return "FORMAT names no field of a record";
    }
    case Parse::bad_width:
        return "FORMAT gives a width that is no number";
    case Parse::width_too_large: {
        static char limit[48];
        std::snprintf(limit, sizeof limit, "at most %ld either way", kWidthLimit);
        *detail = limit;
        return "FORMAT gives a width too large";
    }
    case Parse::ok:
        break;
    }
    return nullptr;
}

const char *field_names()
{
    // Made once from the record's fields, so that a field added there is
    // named here.
    static char names[256];
    if (names[0] == '\0') {
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            if (i > 0) {
                strlcat(names, " ", sizeof names);
            }
            strlcat(names, kFields[i].name, sizeof names);
        }
    }
    return names;
}

bool names_field(const CustomFormat &format, std::size_t index)
{
    for (std::size_t i = 0; i < format.count; ++i) {
        if (format.parts[i].text == nullptr && format.parts[i].field == index) {
            return true;
        }
    }
    return false;
}

namespace {

// The name of the first field that `format` prints of `record` holding a
// control byte; null where none does.
const char *control_in_printed_field(const CustomFormat &format, const Record &record)
{
    for (std::size_t i = 0; i < format.count; ++i) {
        const FormatPart &part = format.parts[i];
        if (part.text == nullptr) {
            const char *value = field_value(record, part.field);
            if (has_control_byte(value, printed_length(value, part))) {
                return kFields[part.field].name;
            }
        }
    }
    return nullptr;
}

} // namespace

Status put_formatted(const CustomFormat &format, const Record &record, bool escape, std::FILE *out)
{
    if (const char *holding = control_in_printed_field(format, record)) {
        complain({named(record.path), ": ", holding,
                  " holds a control character, which --format does not print (--json does)"});
        return kFailure;
    }
    for (std::size_t i = 0; i < format.count; ++i) {
        const FormatPart &part = format.parts[i];
        if (part.text != nullptr) {
            fwrite_unlocked(part.text, 1, part.length, out);
            continue;
        }
        const char *value = field_value(record, part.field);
        const std::size_t length = printed_length(value, part);
        const std::size_t padding = part.width > length ? part.width - length : 0;
        if (!part.left_aligned) {
            put_blanks(padding, out);
        }
        // No field is longer than a path.
        PathBuffer printed;
        strlcpy(printed, value, std::min(sizeof printed, length + 1));
        put_text(printed, escape, out);
        if (part.left_aligned) {
            put_blanks(padding, out);
        }
    }
    return kSuccess;
}

} // namespace pkginfo
