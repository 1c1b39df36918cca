#include "show.h"

#include "custom_format.h"
#include "messages.h"
#include "output_forms.h"
#include "package_file.h"
#include "quoting.h"
#include "record.h"

#include <cstdio>
#include <cstring>

namespace pkginfo {

namespace {

// Where the request's file is: the identity's below the root, or FILE as
// named.
FileAt file_of(const Request &request)
{
    return request.package != nullptr ? FileAt{root_dir(), request.layout} : FileAt{as_named(), request.path};
}

} // namespace

Status run_entry(const Request &request)
{
    const PackageFile file(file_of(request));
    if (file.status() != kSuccess) {
        file.complain();
        return file.status();
    }
    Entries entries{};
    if (file.read(&entries) != kSuccess) {
        return kFailure;
    }
    const std::size_t i = static_cast<std::size_t>(request.entry - kEntryKinds);
    if (!entries.found[i]) {
        complain({named(file.path()), ": no ", request.entry->key, " entry"});
        return kNotThere;
    }
    put_text(entries.values[i], escapes_output(), stdout);
    std::fputc('\n', stdout);
    return kSuccess;
}

Status run_show(const Request &request)
{
    Record record;
    if (request.package != nullptr && !request.boot) {
        set_place(&record, request.card[0], request.card[1], request.card[2], request.package);
    }
    const PackageFile file(file_of(request));
    record.path = file.path();
    Status status = file.status();
    if (status == kSuccess) {
        status = file.read(&record.entries);
    } else {
        file.complain();
    }
    const bool read = status == kSuccess;
    if (!read && request.format != Format::shell) {
        return status;
    }
    // Every message before the output, which then stays whole.  A format
    // answers only for the entries it prints, and no form for an entry a
    // file may leave out.
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        const bool printed = request.format != Format::custom || names_field(request.custom, entry_field(i));
        if (read && !record.entries.found[i] && printed && kEntryKinds[i].required) {
            complain({named(file.path()), ": no ", kEntryKinds[i].key, " entry"});
            status = kNotThere;
        }
    }
    if (put_record(record, request.format, Scope::entries, request.custom, escapes_output()) != kSuccess) {
        status = kFailure;
    }
    return status;
}

Status run_path(const Request &request)
{
    put_text(request.path, escapes_output(), stdout);
    std::fputc('\n', stdout);
    return kSuccess;
}

} // namespace pkginfo
