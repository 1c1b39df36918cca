#include "messages.h"

#include "quoting.h"

#include <cstdio>
#include <cstring>

namespace pkginfo {

namespace {

// The subcommand whose help a usage error points at, or null for the
// command's.
const char *help_subcommand;

// Writes `part`, a datum, as it asks; a long one keeps its start and its
// end, where a path's file name is.
void put_datum(const Part &part, std::FILE *out)
{
    constexpr std::size_t kKept = 512;
    char shown[2 * kKept + 4];
    const std::size_t length =
        part.length == Part::kToItsEnd ? std::strlen(part.text) : strnlen(part.text, part.length);
    if (length >= sizeof shown) {
        std::memcpy(shown, part.text, kKept);
        std::memcpy(shown + kKept, "...", 3);
        std::memcpy(shown + kKept + 3, part.text + length - kKept, kKept);
        shown[2 * kKept + 3] = '\0';
    } else {
        std::memcpy(shown, part.text, length);
        shown[length] = '\0';
    }
    put_name(shown, part.kind == Part::Kind::quoted, out);
}

} // namespace

void put_parts(std::initializer_list<Part> parts, std::FILE *out)
{
    for (const Part &part : parts) {
        switch (part.kind) {
        case Part::Kind::words:
            std::fputs(part.text, out);
            break;
        case Part::Kind::quoted:
        case Part::Kind::named:
            put_datum(part, out);
            break;
        case Part::Kind::number:
            std::fprintf(out, "%zu", part.number);
            break;
        }
    }
}

void complain(std::initializer_list<Part> parts)
{
    // Quoting follows the locale, as the terminal or log would show it.
    load_locale();
    // Where stderr shares stdout's file, the message starts a line of its
    // own: stdout holds whole lines whenever a message comes.
    std::fflush(stdout);
    std::fputs("pkginfo: ", stderr);
    put_parts(parts, stderr);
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
