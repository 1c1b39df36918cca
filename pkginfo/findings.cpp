/*
 * Looks findings up in kFindings by their code: read_codes cuts a comma-separated list into codes
 * and sets a flag for each, and put_finding_help prints the table.
 */
#include "findings.h"

#include "messages.h"

#include <cstdio>
#include <cstring>

namespace pkginfo {

const FindingKind *finding_named(const char *code, std::size_t length)
{
    for (const FindingKind &kind : kFindings) {
        // The lengths are compared first, so "not" does not match "not-utf8", and `code` needs no
        // NUL after it.
        if (std::strlen(kind.code) == length && std::memcmp(kind.code, code, length) == 0) {
            return &kind;
        }
    }
    return nullptr;
}

Status read_codes(const char *codes, Ignored *ignored)
{
    // The step skips the comma `code` was left on; an empty code, as after the comma of "empty,",
    // matches no row and is refused.
    for (const char *code = codes;; ++code) {
        const std::size_t length = std::strcspn(code, ",");
        const FindingKind *kind = finding_named(code, length);
        if (kind == nullptr) {
            char unknown[64];
            std::snprintf(unknown, sizeof unknown, "%.*s", static_cast<int>(length), code);
            return usage_error({"no finding has the code ", quoted(unknown)});
        }
        ignored->codes[static_cast<std::size_t>(kind->finding)] = true;
        code += length;
        if (*code == '\0') {
            return kSuccess;
        }
    }
}

void put_finding_help()
{
    std::fputs("\nFindings, by code (FINDINGS in pkginfo(1) shows each):\n", stdout);
    for (const FindingKind &kind : kFindings) {
        std::printf("  %-21s %-8s %s\n", kind.code, kind.severity == Severity::error ? "error" : "warning",
                    kind.summary);
    }
}

} // namespace pkginfo
