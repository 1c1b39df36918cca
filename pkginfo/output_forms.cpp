#include "output_forms.h"

#include "custom_format.h"
#include "messages.h"
#include "quoting.h"

#include <cctype>
#include <cstring>
#include <iterator>

namespace pkginfo {

namespace {

// The first field a scope prints.
std::size_t first_field(Scope scope)
{
    return scope == Scope::entries ? kPlaceFieldCount : 0;
}

// The entries for people, one a line, their values aligned, and no blanks
// after a missing one; or one row a record, its columns aligned as long
// as values fit them (any int fits the numbers'), with no blanks after its
// last value.
constexpr std::size_t kLabelWidth = 12;
// The rows' columns: type, slot, subslot, package (or the path of a file
// of no place), then the entries'.
constexpr std::size_t kPlaceColumns[] = {7, 11, 11, 20};
constexpr std::size_t kColumnCount = std::size(kPlaceColumns) + kEntryCount;

void put_row(const char *const (&texts)[kColumnCount], bool escape)
{
    std::size_t last = kColumnCount - 1;
    while (last > 0 && *texts[last] == '\0') {
        --last;
    }
    for (std::size_t i = 0; i <= last; ++i) {
        put_text(texts[i], escape, stdout);
        if (i < last) {
            const std::size_t width = i < std::size(kPlaceColumns)
                                          ? kPlaceColumns[i]
                                          : static_cast<std::size_t>(kEntryKinds[i - std::size(kPlaceColumns)].column);
            const std::size_t length = std::strlen(texts[i]);
            std::printf("%*s", static_cast<int>(length < width ? width - length + 2 : 2), "");
        }
    }
    std::fputc('\n', stdout);
}

Status put_people(const Record &record, Scope scope, bool escape)
{
    if (scope == Scope::entries) {
        for (std::size_t i = 0; i < kEntryCount; ++i) {
            const char *label = kEntryKinds[i].label;
            std::fputs(label, stdout);
            const char *value = field_text(record, kPlaceFieldCount + i);
            if (value != nullptr && *value != '\0') {
                std::printf("%*s", static_cast<int>(kLabelWidth - std::strlen(label)), "");
                put_text(value, escape, stdout);
            }
            std::fputc('\n', stdout);
        }
        return kSuccess;
    }
    const char *texts[kColumnCount];
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        // The package's column names a file of no place by its path.
        const char *text = field_text(record, i == 3 && record.package == nullptr ? 0 : i + 1);
        texts[i] = text != nullptr ? text : "-";
    }
    put_row(texts, escape);
    return kSuccess;
}

// Assignments, quoted for eval: a line each for show, one line for list,
// the empty string for what is not there.  A path with a line feed cannot
// be one line, and is left out.
Status put_shell(const Record &record, Scope scope, bool escape)
{
    if (scope == Scope::whole && std::strchr(record.path, '\n') != nullptr) {
        complain({named(record.path), ": a line feed in the path, which the shell form cannot put on one line"});
        return kFailure;
    }
    for (std::size_t i = first_field(scope); i < kFieldCount; ++i) {
        const char *text = field_text(record, i);
        put_shell_assignment(field(i).name, text != nullptr ? text : "", escape,
                             scope == Scope::entries || i == kFieldCount - 1 ? '\n' : ' ', stdout);
    }
    return kSuccess;
}

// One JSON object, a line: a number as the number it is, null for what is
// not there.
Status put_json(const Record &record, Scope scope, bool escape)
{
    const char *separator = "{";
    for (std::size_t i = first_field(scope); i < kFieldCount; ++i) {
        const Field described = field(i);
        const char *text = field_text(record, i);
        // Put piece by piece, unlocked, as the command has one thread: a
        // format parsed for every field was most of what a listing cost.
        fputs_unlocked(separator, stdout);
        fputc_unlocked('"', stdout);
        fputs_unlocked(described.name, stdout);
        fputs_unlocked("\":", stdout);
        if (text == nullptr) {
            std::fputs("null", stdout);
        } else if (described.number) {
            std::fputs(text, stdout);
        } else {
            put_json_string(text, escape, stdout);
        }
        separator = ",";
    }
    std::fputs("}\n", stdout);
    return kSuccess;
}

} // namespace

void put_heading(Format format, bool escape)
{
    if (format != Format::people) {
        return;
    }
    // The labels in capitals: TYPE, SLOT, ..., CARD TYPES.
    char labels[kColumnCount][32];
    const char *texts[kColumnCount];
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        const char *label = field(i + 1).label;
        std::size_t at = 0;
        for (; label[at] != '\0' && at + 1 < sizeof labels[i]; ++at) {
            labels[i][at] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[at])));
        }
        labels[i][at] = '\0';
        texts[i] = labels[i];
    }
    put_row(texts, escape);
}

Status put_record(const Record &record, Format format, Scope scope, const char *custom, bool escape)
{
    switch (format) {
    case Format::people:
        return put_people(record, scope, escape);
    case Format::shell:
        return put_shell(record, scope, escape);
    case Format::json:
        return put_json(record, scope, escape);
    case Format::custom:
        return put_formatted(custom, record, escape, stdout);
    }
    return kFailure;
}

} // namespace pkginfo
