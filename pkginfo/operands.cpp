#include "operands.h"

#include "messages.h"
#include "pkg_utils.h"

#include <bsd/string.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pkginfo {

bool parse_card_type(const char *text, int *card_type)
{
    for (int code = 0; code < kCardTypeCount; ++code) {
        const char digit[] = {static_cast<char>('0' + code), '\0'};
        if (std::strcmp(text, kCardTypeNames[code]) == 0 || std::strcmp(text, digit) == 0) {
            *card_type = code;
            return true;
        }
    }
    return false;
}

namespace {

// The first `count` (1 to 3) of the operands TYPE, SLOT and SUBSLOT, read
// into `card` in that order: false after reporting a usage error.
bool parse_card(char **operands, int count, int card[3])
{
    if (!parse_card_type(operands[0], &card[0])) {
        usage_error({"TYPE is ", card_types_named(", ", " or "), ", not ", quoted(operands[0])});
        return false;
    }
    const char *const not_a_number[] = {"SLOT is a decimal int, not ", "SUBSLOT is a decimal int, not "};
    for (int i = 1; i < count; ++i) {
        if (!parse_decimal_int(operands[i], &card[i])) {
            usage_error({not_a_number[i - 1], quoted(operands[i])});
            return false;
        }
    }
    return true;
}

// Reads a package identity into `request`, and its path as the locator
// gives it: a usage error, a name that no file of the tree can carry, or
// kSuccess.
Status read_identity(char **operands, Request *request)
{
    if (!parse_card(operands, 3, request->card)) {
        return kFailure;
    }
    request->package = operands[3];
    // Longer names cannot be a directory's, nor leave the path whole.
    PathBuffer located = "";
    if (std::strlen(request->package) <= NAME_MAX) {
        pkg_get_pkginfo_path(request->card[0], request->card[1], request->card[2], request->package, located,
                             sizeof located);
    }
    if (located[0] == '\0') {
        complain({quoted(request->package), ": not a package name the software tree can hold"});
        return kFailure;
    }
    request->boot = std::strcmp(located, pkg_layout::kBootPath) == 0;
    strlcpy(request->layout, located, sizeof request->layout);
    if (!place_under(request->root, located, request->located)) {
        complain({named(request->root), ": ", std::strerror(ENAMETOOLONG)});
        return kFailure;
    }
    request->path = request->located;
    return kSuccess;
}

} // namespace

Status read_operands(Operands shape, char **operands, int count, Request *request)
{
    switch (shape) {
    case Operands::file_or_identity:
        if (count == 1) {
            request->path = operands[0];
            return kSuccess;
        }
        if (count == 2 || count == 3) {
            // Too few for an identity, unless the first is no card type:
            // then they are FILE and too many.
            int card_type = 0;
            return usage_error({parse_card_type(operands[0], &card_type) ? "too few operands" : "too many operands"});
        }
        [[fallthrough]];
    case Operands::identity:
        if (count != 4) {
            return usage_error({count < 4 ? "too few operands" : "too many operands"});
        }
        return read_identity(operands, request);
    case Operands::files_or_filter: {
        int card_type = 0;
        if (count > 0 && !parse_card_type(operands[0], &card_type)) {
            request->files = operands;
            request->file_count = count;
            return kSuccess;
        }
        return read_operands(Operands::card_filter, operands, count, request);
    }
    case Operands::card_filter: {
        if (count > 3) {
            return usage_error({"too many operands"});
        }
        int card[3] = {-1, 0, 0};
        if (count > 0 && !parse_card(operands, count, card)) {
            return kFailure;
        }
        request->filter.card_type = card[0];
        request->filter.by_slot = count > 1;
        request->filter.slot = card[1];
        request->filter.by_subslot = count > 2;
        request->filter.subslot = card[2];
        return kSuccess;
    }
    case Operands::three_words:
        if (count > 3) {
            return usage_error({quoted(operands[3]), " is one word too many: the operands are V1 OP V2"});
        }
        if (count < 3) {
            return usage_error({"too few operands"});
        }
        request->words = operands;
        return kSuccess;
    }
    return kFailure;
}

} // namespace pkginfo
