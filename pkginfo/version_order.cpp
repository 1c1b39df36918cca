/*
 * Takes version strings apart, orders them, and answers whether a named relation holds between two
 * of them. run_compare_versions() looks the relation up in kRelations, parses both texts, and
 * hands the two Versions to relation_holds(), which turns their order into an index into the
 * relation's table. compare_versions() does the ordering, with compare_parts() run first on the
 * upstream versions and then on the revisions. A Version copies no characters: its pointers lead
 * into the text it was parsed from, which must outlive it, and its lengths, not a NUL, end each
 * part.
 */
#include "version_order.h"

#include "messages.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace pkginfo {

namespace {

// The C locale's classes, whatever the environment's locale is.
bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_alpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Where a character of a non-digit run sorts: ~ before the end of the run,
// letters before everything else.
int weight(const char *c, const char *end)
{
    // The end of the part and a digit weigh the same, as both end a non-digit run: in "1a" against
    // "1" the a (97) meets the end (0) and sorts after it.
    if (c == end || is_digit(*c)) {
        return 0;
    }
    if (is_alpha(*c)) {
        return static_cast<unsigned char>(*c);
    }
    if (*c == '~') {
        return -1;
    }
    // Adding 256 puts these characters above every letter: + is 43 + 256 = 299, while z is 122.
    // The cast keeps bytes above 127 from turning negative where char is signed.
    return static_cast<unsigned char>(*c) + 256;
}

// Compares two upstream versions or two revisions, as dpkg's verrevcmp.
int compare_parts(const char *a, const char *a_end, const char *b, const char *b_end)
{
    // Each round takes a non-digit run and then a digit run from both sides, either of which may
    // be empty. For "1.0~rc1" against "1.0" the third round has ~ (-1) against the end (0), so the
    // first sorts before.
    while (a != a_end || b != b_end) {
        while ((a != a_end && !is_digit(*a)) || (b != b_end && !is_digit(*b))) {
            const int difference = weight(a, a_end) - weight(b, b_end);
            if (difference != 0) {
                return difference;
            }
            // Equal weights mean the same non-digit on both sides, since only a digit or the end
            // weighs 0, so the two pointers step together and neither passes its end.
            a += a != a_end ? 1 : 0;
            b += b != b_end ? 1 : 0;
        }
        // Leading zeros must go before the runs are measured, or "007" would count as longer than
        // "7".
        while (a != a_end && *a == '0') {
            ++a;
        }
        while (b != b_end && *b == '0') {
            ++b;
        }
        // The digits are not converted to a number, so a long run cannot overflow. With the zeros
        // gone a longer run is the larger number, and the first differing digit decides only
        // between runs of equal length. For "10" against "9" that difference is -8, but the first
        // has a digit left, so 1 is returned.
        int first_difference = 0;
        for (; a != a_end && b != b_end && is_digit(*a) && is_digit(*b); ++a, ++b) {
            if (first_difference == 0) {
                first_difference = *a - *b;
            }
        }
        if (a != a_end && is_digit(*a)) {
            return 1;
        }
        if (b != b_end && is_digit(*b)) {
            return -1;
        }
        if (first_difference != 0) {
            return first_difference;
        }
    }
    return 0;
}

// Whether every character of [begin, end) is a digit, a letter or one of
// `others`.
bool only(const char *begin, const char *end, const char *others)
{
    for (const char *c = begin; c != end; ++c) {
        if (!is_digit(*c) && !is_alpha(*c) && std::strchr(others, *c) == nullptr) {
            return false;
        }
    }
    return true;
}

} // namespace

VersionSyntax parse_version(const char *text, Version *version, const char **why)
{
    *version = {false, 0, "", 0, "", 0};
    *why = "";
    // Only the exact empty string counts as no version; a text of nothing but blanks is refused
    // below.
    if (*text == '\0' || std::strcmp(text, "<unknown>") == 0) {
        version->empty = true;
        return VersionSyntax::good;
    }
    while (is_blank(*text)) {
        ++text;
    }
    if (*text == '\0') {
        *why = "version string is empty";
        return VersionSyntax::refused;
    }
    const char *end = text;
    while (*end != '\0' && !is_blank(*end)) {
        ++end;
    }
    // Blanks may trail the version, but nothing may follow them: "1.0 " passes, "1.0 2" is
    // refused.
    for (const char *rest = end; *rest != '\0'; ++rest) {
        if (!is_blank(*rest)) {
            *why = "version string has embedded spaces";
            return VersionSyntax::refused;
        }
    }
    const char *start = text;
    const void *colon = std::memchr(text, ':', static_cast<std::size_t>(end - text));
    if (colon != nullptr) {
        char *epoch_end = nullptr;
        // strtol leaves errno alone on success, so an old ERANGE has to be cleared first. Where
        // long is no wider than int, ERANGE is the one sign of an epoch too big.
        errno = 0;
        const long epoch = std::strtol(text, &epoch_end, 10);
        if (epoch_end == text) {
            *why = "epoch in version is empty";
        } else if (epoch_end != colon) {
            *why = "epoch in version is not number";
        } else if (epoch < 0) {
            *why = "epoch in version is negative";
        } else if (epoch > INT_MAX || errno == ERANGE) {
            *why = "epoch in version is too big";
        } else if (epoch_end[1] == '\0') {
            // Only where the colon ends the text: blanks after it leave
            // the version number empty, as dpkg has it.
            *why = "nothing after colon in version number";
        }
        if (**why != '\0') {
            return VersionSyntax::refused;
        }
        version->epoch = epoch;
        start = epoch_end + 1;
    }
    // The revision follows the last hyphen.
    const char *hyphen = nullptr;
    // "1.2-3-4" splits into upstream 1.2-3 and revision 4.
    for (const char *c = start; c != end; ++c) {
        hyphen = *c == '-' ? c : hyphen;
    }
    const char *upstream_end = hyphen != nullptr ? hyphen : end;
    version->upstream = start;
    version->upstream_length = static_cast<std::size_t>(upstream_end - start);
    if (hyphen != nullptr) {
        version->revision = hyphen + 1;
        version->revision_length = static_cast<std::size_t>(end - hyphen - 1);
        if (version->revision_length == 0) {
            *why = "revision number is empty";
            return VersionSyntax::refused;
        }
    }
    // Catches "-1" and "1: " alike, and ensures that *start below is a character of the upstream
    // version.
    if (version->upstream_length == 0) {
        *why = "version number is empty";
        return VersionSyntax::refused;
    }
    // The version is filled in by now, so what follows only warns. The upstream set holds - and :
    // because only the last hyphen and the first colon split the text: "1:2:3" is epoch 1,
    // upstream 2:3.
    if (!is_digit(*start)) {
        *why = "version number does not start with digit";
    } else if (!only(start + 1, upstream_end, ".-+~:")) {
        *why = "invalid character in version number";
    } else if (!only(version->revision, version->revision + version->revision_length, ".+~")) {
        *why = "invalid character in revision number";
    }
    return **why != '\0' ? VersionSyntax::warned : VersionSyntax::good;
}

int compare_versions(const Version &a, const Version &b)
{
    if (a.empty || b.empty) {
        return (a.empty ? 0 : 1) - (b.empty ? 0 : 1);
    }
    if (a.epoch != b.epoch) {
        return a.epoch < b.epoch ? -1 : 1;
    }
    const int upstream =
        compare_parts(a.upstream, a.upstream + a.upstream_length, b.upstream, b.upstream + b.upstream_length);
    if (upstream != 0) {
        return upstream;
    }
    // An absent revision equals a zero one: "1.0" and "1.0-0" compare equal, as the zero is
    // skipped and nothing is left.
    return compare_parts(a.revision, a.revision + a.revision_length, b.revision, b.revision + b.revision_length);
}

namespace {

// dpkg's relations, its obsolete < and > among them, which it reads as <=
// and >= with a warning.
constexpr Relation kRelations[] = {
    {"lt", {true, false, false}, false, false},   {"le", {true, true, false}, false, false},
    {"eq", {false, true, false}, false, false},   {"ne", {true, false, true}, false, false},
    {"ge", {false, true, true}, false, false},    {"gt", {false, false, true}, false, false},
    {"lt-nl", {true, false, false}, true, false}, {"le-nl", {true, true, false}, true, false},
    {"ge-nl", {false, true, true}, true, false},  {"gt-nl", {false, false, true}, true, false},
    {"<<", {true, false, false}, false, false},   {"<=", {true, true, false}, false, false},
    {"=", {false, true, false}, false, false},    {">=", {false, true, true}, false, false},
    {">>", {false, false, true}, false, false},   {"<", {true, true, false}, false, true},
    {">", {false, true, true}, false, true},
};

} // namespace

const Relation *relation_named(const char *name)
{
    for (const Relation &relation : kRelations) {
        if (std::strcmp(name, relation.name) == 0) {
            return &relation;
        }
    }
    return nullptr;
}

bool relation_holds(const Relation &relation, const Version &a, const Version &b)
{
    int order = 0;
    if (a.empty || b.empty) {
        order = (a.empty ? 0 : 1) - (b.empty ? 0 : 1);
        // Turning the order round moves no version to the end: an empty V1 against "1" goes from
        // -1 to 1, so lt holds and lt-nl does not. Two empty versions stay at 0.
        order = relation.empty_last ? -order : order;
    } else {
        order = compare_versions(a, b);
    }
    // Only the sign of the order counts, as compare_parts() may return a difference of weights or
    // digits.
    return relation.holds[order < 0 ? 0 : order == 0 ? 1 : 2];
}

Status run_compare_versions(const Request &request)
{
    // The words stand as V1 OP V2. The operator is checked first, so a bad one is reported before
    // either version is parsed.
    const char *const op = request.words[1];
    const Relation *relation = relation_named(op);
    if (relation == nullptr) {
        return usage_error(
            {"OP is lt, le, eq, ne, ge, gt, lt-nl, le-nl, ge-nl, gt-nl, <<, <=, =, >= or >>, not ", quoted(op)});
    }
    if (relation->obsolete) {
        complain({"warning: compare-versions used with obsolete relation operator ", quoted(op)});
    }
    Version versions[2];
    for (int i = 0; i < 2; ++i) {
        const char *const text = request.words[i == 0 ? 0 : 2];
        const char *why = nullptr;
        const VersionSyntax syntax = parse_version(text, &versions[i], &why);
        // A refused V1 ends the command with V2 unparsed, while a version that only warns still
        // takes part in the comparison.
        if (syntax == VersionSyntax::refused) {
            complain({"version ", quoted(text), " has bad syntax: ", why});
            return kFailure;
        }
        if (syntax == VersionSyntax::warned) {
            complain({"warning: version ", quoted(text), " has bad syntax: ", why});
        }
    }
    return relation_holds(*relation, versions[0], versions[1]) ? kSuccess : kDoesNotHold;
}

} // namespace pkginfo
