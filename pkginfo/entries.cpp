#include "entries.h"

#include "pkg_utils.h"
#include "text_output.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace pkginfo {

const EntryKind kEntryKinds[3] = {
    {"name", "name", "name", pkg_get_name, "Name"},
    {"version", "version", "version", pkg_get_version, ".Version"},
    {"card-types", "card types", "card_types", pkg_get_card_types, ".CardTypes"},
};

namespace {

constexpr std::size_t kLabelWidth = 12;

// The library gives ENOENT for a missing file and for a missing entry
// alike; whether the file is there tells them apart.
bool file_is_there(const char *path)
{
    return access(path, F_OK) == 0;
}

} // namespace

void complain_about_file(const char *path, int code)
{
    complain("%s: %s", path, std::strerror(code));
}

Status read_entries(const char *path, Entries *entries)
{
    for (std::size_t i = 0; i < 3; ++i) {
        const int code = kEntryKinds[i].read(path, entries->values[i], sizeof entries->values[i]);
        if (code != 0 && code != ENOENT) {
            complain_about_file(path, code);
            return kFailure;
        }
        entries->found[i] = code == 0;
    }
    if (!entries->found[0] && !entries->found[1] && !entries->found[2] && !file_is_there(path)) {
        complain_about_file(path, ENOENT);
        return kNotThere;
    }
    return kSuccess;
}

Status print_entry(const char *path, const EntryKind &kind)
{
    Value value;
    const int code = kind.read(path, value, sizeof value);
    if (code == 0) {
        std::printf("%s\n", value);
        return kSuccess;
    }
    if (code != ENOENT) {
        complain_about_file(path, code);
        return kFailure;
    }
    if (file_is_there(path)) {
        complain("%s: no %s entry", path, kind.key);
    } else {
        complain_about_file(path, ENOENT);
    }
    return kNotThere;
}

Status print_show(const char *path, Format format)
{
    Entries entries;
    const Status read = read_entries(path, &entries);
    if (read != kSuccess) {
        return read;
    }
    Status status = kSuccess;
    const bool escape = format == Format::people && escapes_for(stdout);
    if (format == Format::json) {
        std::fputc('{', stdout);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const EntryKind &kind = kEntryKinds[i];
        const char *value = entries.found[i] ? entries.values[i] : "";
        if (!entries.found[i]) {
            complain("%s: no %s entry", path, kind.key);
            status = kNotThere;
        }
        switch (format) {
        case Format::people:
            // Values aligned, and no blanks after a missing one.
            std::fputs(kind.label, stdout);
            if (*value != '\0') {
                std::printf("%*s", static_cast<int>(kLabelWidth - std::strlen(kind.label)), "");
                put_for_people(value, escape, stdout);
            }
            std::fputc('\n', stdout);
            break;
        case Format::shell:
            std::printf("%s=", kind.field);
            put_shell_quoted(value, stdout);
            std::fputc('\n', stdout);
            break;
        case Format::json:
            std::printf("%s\"%s\":", i == 0 ? "" : ",", kind.field);
            if (entries.found[i]) {
                put_json_string(value, stdout);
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
