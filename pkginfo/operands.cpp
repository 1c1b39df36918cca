#include "operands.h"

#include "pkg_utils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pkginfo {

const char *const kCardTypeNames[4] = {"rp", "fp", "cc", "unnamed"};
static_assert(PKG_CARD_RP == 0 && PKG_CARD_FP == 1 && PKG_CARD_CC == 2 && PKG_CARD_UNNAMED == 3,
              "kCardTypeNames is indexed by the card-type codes");

bool parse_card_type(const char *text, int *card_type)
{
    for (int code = 0; code < 4; ++code) {
        const char digit[] = {static_cast<char>('0' + code), '\0'};
        if (std::strcmp(text, kCardTypeNames[code]) == 0 || std::strcmp(text, digit) == 0) {
            *card_type = code;
            return true;
        }
    }
    return false;
}

bool parse_decimal_int(const char *text, int *number)
{
    const char *digits = text[0] == '-' ? text + 1 : text;
    if (digits[0] == '\0' || std::strspn(digits, "0123456789") != std::strlen(digits)) {
        return false;
    }
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (errno != 0 || value < INT_MIN || value > INT_MAX) {
        return false;
    }
    *number = static_cast<int>(value);
    return true;
}

} // namespace pkginfo
