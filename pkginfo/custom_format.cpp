#include "custom_format.h"

#include "text_output.h"

#include <algorithm>
#include <bsd/string.h>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace pkginfo {

namespace {

// The fields, by the names of the JSON keys.
constexpr const char *kFields[] = {"path", "type", "slot", "subslot", "package", "name", "version", "card_types"};

// A ${...} of a format: the field it names, its width, and the byte after
// its closing brace.
struct Placeholder {
    std::size_t field;
    int width;
    const char *end;
};

enum class Parse { ok, unclosed, unknown_field, bad_width };

// Reads the placeholder whose name starts at `name`, right after "${".
Parse read_placeholder(const char *name, Placeholder *placeholder)
{
    const char *close = std::strchr(name, '}');
    if (close == nullptr) {
        return Parse::unclosed;
    }
    const auto *semicolon = static_cast<const char *>(std::memchr(name, ';', static_cast<std::size_t>(close - name)));
    const char *name_end = semicolon != nullptr ? semicolon : close;
    const std::size_t length = static_cast<std::size_t>(name_end - name);
    placeholder->field = std::size(kFields);
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        if (std::strlen(kFields[i]) == length && std::strncmp(kFields[i], name, length) == 0) {
            placeholder->field = i;
        }
    }
    if (placeholder->field == std::size(kFields)) {
        return Parse::unknown_field;
    }
    placeholder->width = 0;
    placeholder->end = close + 1;
    if (semicolon != nullptr) {
        const char *digits = semicolon + 1 + (semicolon[1] == '-' ? 1 : 0);
        long width = 0;
        for (const char *c = digits; c != close; ++c) {
            if (*c < '0' || *c > '9' || width > 1000000) {
                return Parse::bad_width;
            }
            width = width * 10 + (*c - '0');
        }
        if (digits == close) {
            return Parse::bad_width;
        }
        placeholder->width = static_cast<int>(semicolon[1] == '-' ? -width : width);
    }
    return Parse::ok;
}

const char *field_value(const Record &record, std::size_t field)
{
    const char *const places[] = {record.path, record.type, record.slot, record.subslot, record.package};
    if (field < std::size(places)) {
        return places[field] != nullptr ? places[field] : "";
    }
    const std::size_t entry = field - std::size(places);
    return record.entries->found[entry] ? record.entries->values[entry] : "";
}

void put_blanks(std::size_t count, std::FILE *out)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::fputc(' ', out);
    }
}

} // namespace

const char *format_fault(const char *format, char *fault, std::size_t size)
{
    for (const char *c = format; *c != '\0'; ++c) {
        if (c[0] != '$' || c[1] != '{') {
            continue;
        }
        Placeholder placeholder{};
        const Parse parse = read_placeholder(c + 2, &placeholder);
        if (parse == Parse::unclosed) {
            strlcpy(fault, c, size);
            return "FORMAT has a '${' that is not closed: '%s'";
        }
        const char *close = std::strchr(c + 2, '}');
        strlcpy(fault, c, std::min(size, static_cast<std::size_t>(close - c) + 2));
        if (parse == Parse::unknown_field) {
            return "FORMAT names no field of a record: '%s' (fields: path type slot subslot package name version "
                   "card_types)";
        }
        if (parse == Parse::bad_width) {
            return "FORMAT gives a width that is no decimal number: '%s'";
        }
        c = placeholder.end - 1;
    }
    return nullptr;
}

void put_formatted(const char *format, const Record &record, bool escape, std::FILE *out)
{
    for (const char *c = format; *c != '\0';) {
        if (c[0] == '\\' && (c[1] == 'n' || c[1] == 't' || c[1] == '\\')) {
            std::fputc(c[1] == 'n' ? '\n' : c[1] == 't' ? '\t' : '\\', out);
            c += 2;
            continue;
        }
        Placeholder placeholder{};
        if (c[0] != '$' || c[1] != '{' || read_placeholder(c + 2, &placeholder) != Parse::ok) {
            std::fputc(*c++, out);
            continue;
        }
        const char *value = field_value(record, placeholder.field);
        const std::size_t length = std::strlen(value);
        const std::size_t width = static_cast<std::size_t>(std::abs(placeholder.width));
        const std::size_t padding = length < width ? width - length : 0;
        if (placeholder.width > 0) {
            put_blanks(padding, out);
        }
        put_for_people(value, escape, out);
        if (placeholder.width < 0) {
            put_blanks(padding, out);
        }
        c = placeholder.end;
    }
}

} // namespace pkginfo
