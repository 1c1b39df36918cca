/*
 * Sorts each finding that is not ignored into an error or a warning, counts it and writes it to
 * stdout at once; the running counts later feed failed() and the summary.
 */
#include "check_report.h"

#include "messages.h"
#include "quoting.h"

#include <cstdio>

namespace pkginfo {

// Keeps a reference to `ignored`, which must outlive the report.
Report::Report(Format format, bool werror, const Ignored &ignored)
    : json_(format == Format::json), werror_(werror), ignored_(ignored), escape_(escapes_output())
{
}

void Report::add(const char *path, Place place, Finding finding, std::initializer_list<Part> text)
{
    // Returning before the counts keeps an ignored finding from failing the check, even with
    // --werror.
    if (ignores(finding)) {
        return;
    }
    const FindingKind &kind = kind_of(finding);
    const bool error = kind.severity == Severity::error || werror_;
    (error ? errors_ : warnings_) += 1;
    const char *said = error ? "error" : "warning";
    // A line's examined bytes, quoted, and then some.
    char composed[8192] = "";
    // Built in memory first, since JSON and plain lines escape the whole text differently. fclose
    // flushes it into `composed`; if fmemopen fails, the finding still counts and is written with
    // empty text.
    if (std::FILE *out = fmemopen(composed, sizeof composed, "w")) {
        put_parts(text, out);
        std::fclose(out);
    }
    if (json_) {
        std::fputs("{\"path\":", stdout);
        put_json_string(path, escape_, stdout);
        if (place.line > 0) {
            std::printf(",\"line\":%zu,\"column\":%zu", place.line, place.column);
        } else {
            std::fputs(",\"line\":null,\"column\":null", stdout);
        }
        std::printf(",\"severity\":\"%s\",\"code\":\"%s\",\"text\":", said, kind.code);
        put_json_string(composed, escape_, stdout);
        std::fputs("}\n", stdout);
        return;
    }
    put_in_line(path, escape_, stdout);
    if (place.line > 0) {
        std::printf(":%zu:%zu", place.line, place.column);
    }
    std::printf(": %s: ", said);
    put_in_line(composed, escape_, stdout);
    std::printf(" [%s]\n", kind.code);
}

void Report::summary(std::size_t files) const
{
    if (files < 2 || errors_ + warnings_ == 0) {
        return;
    }
    // One error and no warnings in 3 files gives "1 error and 0 warnings in 3 files".
    complain({decimal(errors_), errors_ == 1 ? " error and " : " errors and ", decimal(warnings_),
              warnings_ == 1 ? " warning in " : " warnings in ", decimal(files), " files"});
}

} // namespace pkginfo
