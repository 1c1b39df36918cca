/*
 * Prints the entries of one package information file. Each function opens a PackageFile and checks
 * its status before reading, then fills a zeroed Entries whose found and values arrays run
 * parallel to kEntryKinds. One function writes a single bare value, the other all three in the
 * form asked for. What goes wrong is reported before the first byte of output, and the returned
 * Status becomes the caller's result.
 */
#include "entries.h"

#include "package_file.h"
#include "pkg_utils.h"
#include "text_output.h"

#include <cerrno>
#include <cstring>

namespace pkginfo {

const EntryKind kEntryKinds[3] = {
    {"name", "name", "name", "Name"},
    {"version", "version", "version", ".Version"},
    {"card-types", "card types", "card_types", ".CardTypes"},
};

namespace {

constexpr std::size_t kLabelWidth = 12;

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
    // The index is the distance from the start of the table, so `kind` must be an element of
    // kEntryKinds itself, not a copy.
    const std::size_t i = static_cast<std::size_t>(&kind - kEntryKinds);
    if (!entries.found[i]) {
        complain("%s: no %s entry", path, kind.key);
        return kNotThere;
    }
    put_for_people(entries.values[i], escapes_for(stdout), stdout);
    std::fputc('\n', stdout);
    return kSuccess;
}

Status print_show(const char *path, Format format)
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
    // The shell form goes on after a failure: entries is still consulted through found, and the
    // assignments are written while the failing status is kept for the return.
    if (!read && format != Format::shell) {
        return status;
    }
    // Every message before the output, which then stays whole.
    for (std::size_t i = 0; i < 3; ++i) {
        if (read && !entries.found[i]) {
            complain("%s: no %s entry", path, kEntryKinds[i].key);
            status = kNotThere;
        }
    }
    const bool escape = escapes_for(stdout);
    if (format == Format::json) {
        std::fputc('{', stdout);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const EntryKind &kind = kEntryKinds[i];
        const char *value = entries.found[i] ? entries.values[i] : "";
        switch (format) {
        case Format::people:
            // Values aligned, and no blanks after a missing one.
            std::fputs(kind.label, stdout);
            if (*value != '\0') {
                // The subtraction is unsigned, so no label may be longer than kLabelWidth. "name"
                // is followed by 12 - 4 = 8 blanks.
                std::printf("%*s", static_cast<int>(kLabelWidth - std::strlen(kind.label)), "");
                put_for_people(value, escape, stdout);
            }
            std::fputc('\n', stdout);
            break;
        case Format::shell:
            put_shell_assignment(kind.field, value, escape, '\n', stdout);
            break;
        case Format::json:
            std::printf("%s\"%s\":", i == 0 ? "" : ",", kind.field);
            if (entries.found[i]) {
                put_json_string(value, escape, stdout);
            } else {
                std::fputs("null", stdout);
            }
            break;
        }
    }
    if (format == Format::json) {
        std::fputs("}\n", stdout);
    }
    return status;
}

} // namespace pkginfo
