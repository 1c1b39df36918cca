// What `pkginfo check` can report, a row a code: its severity and its
// summary.  Every report takes its code and severity from this table, and
// check's help lists it, which the interface check holds against
// pkginfo(1)'s FINDINGS.
#ifndef PKGINFO_FINDINGS_H
#define PKGINFO_FINDINGS_H

#include "status.h"

#include <cstddef>
#include <iterator>

namespace pkginfo {

enum class Severity { error, warning };

enum class Finding {
    cannot_read,
    not_a_regular_file,
    too_large,
    standard_stream,
    empty,
    missing_entry,
    bad_version,
    missing_file,
    unprintable_name,
    absent_card,
    missing_tree,
    near_miss,
    duplicate_entry,
    value_cut,
    key_past_limit,
    value_ends_at_nul,
    control_character,
    not_utf8,
    version_warning,
    empty_value,
    invisible_space,
    byte_order_mark,
    cr_line_ends,
    name_mismatch,
    card_type_undeclared,
    off_layout,
};

struct FindingKind {
    Finding finding;
    const char *code; // stable: --ignore and --json name it
    Severity severity;
    const char *summary;
};

inline constexpr FindingKind kFindings[] = {
    {Finding::cannot_read, "cannot-read", Severity::error, "the file cannot be opened or read"},
    {Finding::not_a_regular_file, "not-a-regular-file", Severity::error, "the file is no regular file"},
    {Finding::too_large, "too-large", Severity::error, "the file is larger than 1 MiB"},
    {Finding::standard_stream, "standard-stream", Severity::error, "the file is a standard stream of the command"},
    {Finding::empty, "empty", Severity::error, "the file is empty"},
    {Finding::missing_entry, "missing-entry", Severity::error, "an entry the readers look for is not there"},
    {Finding::bad_version, "bad-version", Severity::error, "a .Version dpkg refuses, an empty one too"},
    {Finding::missing_file, "missing-file", Severity::error, "a package's directory without its file"},
    {Finding::unprintable_name, "unprintable-name", Severity::error, "a package's name holds a control character"},
    {Finding::absent_card, "absent-card", Severity::error, "the card the operands name is not in the tree"},
    {Finding::missing_tree, "missing-tree", Severity::error, "there is no software tree to check"},
    {Finding::near_miss, "near-miss", Severity::warning, "a line that is almost the entry missing"},
    {Finding::duplicate_entry, "duplicate-entry", Severity::warning, "a second entry, which readers never see"},
    {Finding::value_cut, "value-cut", Severity::warning, "a value past the bytes of a line readers read"},
    {Finding::key_past_limit, "key-past-limit", Severity::warning, "a key beginning a piece past those bytes"},
    {Finding::value_ends_at_nul, "value-ends-at-nul", Severity::warning, "a NUL byte in a value, where readers end it"},
    {Finding::control_character, "control-character", Severity::warning, "a value that holds a control character"},
    {Finding::not_utf8, "not-utf8", Severity::warning, "a value that is not valid UTF-8"},
    {Finding::version_warning, "version-warning", Severity::warning, "a .Version that dpkg warns of"},
    {Finding::empty_value, "empty-value", Severity::warning, "a Name or .CardTypes with no value"},
    {Finding::invisible_space, "invisible-space", Severity::warning, "a value that begins or ends in a hidden space"},
    {Finding::byte_order_mark, "byte-order-mark", Severity::warning, "a byte-order mark that begins the file"},
    {Finding::cr_line_ends, "cr-line-ends", Severity::warning, "lines ended by a carriage return alone"},
    {Finding::name_mismatch, "name-mismatch", Severity::warning, "a Name other than its package directory's"},
    {Finding::card_type_undeclared, "card-type-undeclared", Severity::warning, "a .CardTypes without its card's type"},
    {Finding::off_layout, "off-layout", Severity::warning, "in the tree, what is no part of its layout"},
};
inline constexpr std::size_t kFindingCount = std::size(kFindings);

// Whether every row stands at the index of its finding.
constexpr bool findings_in_order()
{
    for (std::size_t i = 0; i < kFindingCount; ++i) {
        if (static_cast<std::size_t>(kFindings[i].finding) != i) {
            return false;
        }
    }
    return true;
}
static_assert(findings_in_order(), "kFindings is indexed by Finding");

constexpr const FindingKind &kind_of(Finding finding)
{
    return kFindings[static_cast<std::size_t>(finding)];
}

// Which findings are passed over: neither written nor counted.
struct Ignored {
    bool codes[kFindingCount] = {};
};

// The row whose code is the `length` bytes at `code`, or null.
const FindingKind *finding_named(const char *code, std::size_t length);

// Marks the codes of `codes`, separated by commas, as passed over in
// `ignored`: kSuccess, or a usage error for a code no finding has.
Status read_codes(const char *codes, Ignored *ignored);

// Check's help for its findings: a line a code, with its severity and
// summary.
void put_finding_help();

} // namespace pkginfo

#endif
