#include "output_forms.h"

#include "custom_format.h"
#include "messages.h"
#include "quoting.h"

#include <cctype>
#include <cstring>
#include <iterator>

namespace pkginfo {

namespace {

// Whether `scope` prints the field `field`: show only the entries.
bool prints(Scope scope, const Field &field)
{
    return scope == Scope::whole || field.entry != nullptr;
}

// The entries for people, one a line, their values aligned, and no blanks
// after a missing one; or one row a record, its columns aligned as long
// as values fit them (any int fits the numbers'), with no blanks after its
// last value.
constexpr std::size_t kLabelWidth = 12;

// The texts of a row, a column a field that has one, in the fields' order.
struct Row {
    const char *texts[kFieldCount];
    std::size_t widths[kFieldCount];
    std::size_t count = 0;

    void add(const char *text, const Field &field)
    {
        texts[count] = text;
        widths[count++] = static_cast<std::size_t>(field.column);
    }
};

void put_row(const Row &row, bool escape)
{
    std::size_t last = row.count - 1;
    while (last > 0 && *row.texts[last] == '\0') {
        --last;
    }
    for (std::size_t i = 0; i <= last; ++i) {
        put_text(row.texts[i], escape, stdout);
        if (i < last) {
            const std::size_t length = std::strlen(row.texts[i]);
            const std::size_t width = row.widths[i];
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
            const char *value = field_text(record, kFields[entry_field(i)]);
            if (value != nullptr && *value != '\0') {
                std::printf("%*s", static_cast<int>(kLabelWidth - std::strlen(label)), "");
                put_text(value, escape, stdout);
            }
            std::fputc('\n', stdout);
        }
        return kSuccess;
    }
    Row row;
    for (const Field &field : kFields) {
        if (field.column != kNoColumn) {
            const char *text = field.shown != nullptr ? field.shown(record) : field_text(record, field);
            row.add(text != nullptr ? text : "-", field);
        }
    }
    put_row(row, escape);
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
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (prints(scope, kFields[i])) {
            const char *text = field_text(record, kFields[i]);
            put_shell_assignment(kFields[i].name, text != nullptr ? text : "", escape,
                                 scope == Scope::entries || i == kFieldCount - 1 ? '\n' : ' ', stdout);
        }
    }
    return kSuccess;
}

// One JSON object, a line: a number as the number it is, null for what is
// not there.
Status put_json(const Record &record, Scope scope, bool escape)
{
    const char *separator = "{";
    for (const Field &described : kFields) {
        if (!prints(scope, described)) {
            continue;
        }
        const char *text = field_text(record, described);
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
    char labels[kFieldCount][32];
    Row row;
    for (const Field &field : kFields) {
        if (field.column == kNoColumn) {
            continue;
        }
        char *label = labels[row.count];
        std::size_t at = 0;
        for (; field.label[at] != '\0' && at + 1 < sizeof labels[0]; ++at) {
            label[at] = static_cast<char>(std::toupper(static_cast<unsigned char>(field.label[at])));
        }
        label[at] = '\0';
        row.add(label, field);
    }
    put_row(row, escape);
}

Status put_record(const Record &record, Format format, Scope scope, const CustomFormat &custom, bool escape)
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
