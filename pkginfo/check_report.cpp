#include "check_report.h"

#include "messages.h"
#include "quoting.h"

#include <algorithm>
#include <cstring>

namespace pkginfo {

Report::Report(Format format, bool werror, const Ignored &ignored)
    : json_(format == Format::json), werror_(werror), ignored_(ignored), escape_(escapes_output())
{
}

void Report::add(const char *path, std::size_t line, Finding finding, const char *text)
{
    const FindingKind &kind = kind_of(finding);
    if (ignored_.codes[static_cast<std::size_t>(finding)]) {
        return;
    }
    const bool error = kind.severity == Severity::error || werror_;
    (error ? errors_ : warnings_) += 1;
    const char *said = error ? "error" : "warning";
    if (json_) {
        std::fputs("{\"path\":", stdout);
        put_json_string(path, escape_, stdout);
        if (line > 0) {
            std::printf(",\"line\":%zu", line);
        } else {
            std::fputs(",\"line\":null", stdout);
        }
        std::printf(",\"severity\":\"%s\",\"code\":\"%s\",\"text\":", said, kind.code);
        put_json_string(text, escape_, stdout);
        std::fputs("}\n", stdout);
        return;
    }
    put_in_line(path, escape_, stdout);
    if (line > 0) {
        std::printf(":%zu", line);
    }
    std::printf(": %s: ", said);
    put_in_line(text, escape_, stdout);
    std::printf(" [%s]\n", kind.code);
}

void Report::summary(std::size_t files) const
{
    if (files < 2 || errors_ + warnings_ == 0) {
        return;
    }
    char counts[128];
    std::snprintf(counts, sizeof counts, "%zu error%s and %zu warning%s in %zu files", errors_, errors_ == 1 ? "" : "s",
                  warnings_, warnings_ == 1 ? "" : "s", files);
    complain({counts});
}

Text::Text() : out_(fmemopen(buffer_, sizeof buffer_, "w")) {}

Text::~Text()
{
    if (out_ != nullptr) {
        std::fclose(out_);
    }
}

Text &Text::words(const char *words)
{
    if (out_ != nullptr) {
        std::fputs(words, out_);
    }
    return *this;
}

Text &Text::quoted(const char *bytes, std::size_t length)
{
    char copy[kQuotedLimit];
    const std::size_t kept = std::min(length, sizeof copy - 1);
    std::memcpy(copy, bytes, kept);
    copy[kept] = '\0';
    if (out_ != nullptr) {
        put_name(copy, true, out_);
    }
    return *this;
}

Text &Text::number(std::size_t number)
{
    if (out_ != nullptr) {
        std::fprintf(out_, "%zu", number);
    }
    return *this;
}

const char *Text::text()
{
    if (out_ != nullptr) {
        std::fflush(out_);
    }
    return buffer_;
}

} // namespace pkginfo
