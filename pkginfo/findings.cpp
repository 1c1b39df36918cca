#include "findings.h"

#include <cstdio>
#include <cstring>

namespace pkginfo {

const FindingKind *finding_named(const char *code, std::size_t length)
{
    for (const FindingKind &kind : kFindings) {
        if (std::strlen(kind.code) == length && std::memcmp(kind.code, code, length) == 0) {
            return &kind;
        }
    }
    return nullptr;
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
