#include "messages.h"

#include "quoting.h"

#include <cstdio>
#include <cstring>

namespace pkginfo {

namespace {

// The subcommand whose help a usage error points at, or null for the
// command's.
const char *help_subcommand;

// Writes `datum` as `quoting` asks; a long one keeps its start and its
// end, where a path's file name is.
void put_datum(const char *datum, Part::Quoting quoting)
{
    constexpr std::size_t kKept = 512;
    char shown[2 * kKept + 4];
    const std::size_t length = std::strlen(datum);
    if (length >= sizeof shown) {
        std::memcpy(shown, datum, kKept);
        std::memcpy(shown + kKept, "...", 3);
        std::memcpy(shown + kKept + 3, datum + length - kKept, kKept);
        shown[2 * kKept + 3] = '\0';
        datum = shown;
    }
    put_name(datum, quoting == Part::Quoting::always, stderr);
}

} // namespace

void complain(std::initializer_list<Part> parts)
{
    // Quoting follows the locale, as the terminal or log would show it.
    load_locale();
    // Where stderr shares stdout's file, the message starts a line of its
    // own: stdout holds whole lines whenever a message comes.
    std::fflush(stdout);
    std::fputs("pkginfo: ", stderr);
    for (const Part &part : parts) {
        if (part.quoting == Part::Quoting::none) {
            std::fputs(part.text, stderr);
        } else {
            put_datum(part.text, part.quoting);
        }
    }
    std::fputc('\n', stderr);
}

void point_usage_errors_at(const char *name)
{
    help_subcommand = name;
}

Status usage_error(std::initializer_list<Part> parts)
{
    complain(parts);
    std::fprintf(stderr, "pkginfo: try 'pkginfo %s%s--help'\n", help_subcommand != nullptr ? help_subcommand : "",
                 help_subcommand != nullptr ? " " : "");
    return kFailure;
}

} // namespace pkginfo
