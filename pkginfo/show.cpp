#include "show.h"

#include "custom_format.h"
#include "package_file.h"
#include "pkg_utils.h"
#include "text_output.h"

#include <cerrno>
#include <cstring>

namespace pkginfo {

namespace {

constexpr std::size_t kLabelWidth = 12;

// The entries for people, one a line, their values aligned, and no blanks
// after a missing one.
void put_people(const Entries &entries, bool escape)
{
    for (std::size_t i = 0; i < 3; ++i) {
        const char *label = kEntryKinds[i].label;
        std::fputs(label, stdout);
        if (entries.found[i] && *entries.values[i] != '\0') {
            std::printf("%*s", static_cast<int>(kLabelWidth - std::strlen(label)), "");
            put_for_people(entries.values[i], escape, stdout);
        }
        std::fputc('\n', stdout);
    }
}

// The entries as one JSON object, null for a missing one.
void put_json(const Entries &entries, bool escape)
{
    for (std::size_t i = 0; i < 3; ++i) {
        std::printf("%s\"%s\":", i == 0 ? "{" : ",", kEntryKinds[i].field);
        if (entries.found[i]) {
            put_json_string(entries.values[i], escape, stdout);
        } else {
            std::fputs("null", stdout);
        }
    }
    std::fputs("}\n", stdout);
}

} // namespace

Status print_entry(const char *path, const EntryKind &kind)
{
    const PackageFile file(path);
    if (file.status() != kSuccess) {
        file.complain();
        return file.status();
    }
    Entries entries{};
    if (file.read(&entries) != kSuccess) {
        return kFailure;
    }
    const std::size_t i = static_cast<std::size_t>(&kind - kEntryKinds);
    if (!entries.found[i]) {
        complain("%s: no %s entry", path, kind.key);
        return kNotThere;
    }
    put_for_people(entries.values[i], escapes_output(), stdout);
    std::fputc('\n', stdout);
    return kSuccess;
}

Status print_show(const char *path, Format format, const char *custom, const Record &place)
{
    const PackageFile file(path);
    Entries entries{};
    Status status = file.status();
    if (status == kSuccess) {
        status = file.read(&entries);
    } else {
        file.complain();
    }
    const bool read = status == kSuccess;
    if (!read && format != Format::shell) {
        return status;
    }
    // Every message before the output, which then stays whole.  A format
    // answers only for the entries it prints.
    for (std::size_t i = 0; i < 3; ++i) {
        if (read && !entries.found[i] && (format != Format::custom || names_field(custom, kEntryKinds[i].field))) {
            complain("%s: no %s entry", path, kEntryKinds[i].key);
            status = kNotThere;
        }
    }
    const bool escape = escapes_output();
    switch (format) {
    case Format::people:
        put_people(entries, escape);
        break;
    case Format::shell:
        for (std::size_t i = 0; i < 3; ++i) {
            put_shell_assignment(kEntryKinds[i].field, entries.found[i] ? entries.values[i] : "", escape, '\n', stdout);
        }
        break;
    case Format::json:
        put_json(entries, escape);
        break;
    case Format::custom: {
        Record record = place;
        record.entries = &entries;
        if (put_formatted(custom, record, escape, stdout) != kSuccess) {
            status = kFailure;
        }
        break;
    }
    }
    return status;
}

} // namespace pkginfo
