// The operands of the command: card types, card numbers and the file they
// lead to.
#ifndef PKGINFO_OPERANDS_H
#define PKGINFO_OPERANDS_H

#include <climits>
#include <cstddef>

namespace pkginfo {

// The card-type names the command takes and prints, indexed by their code.
extern const char *const kCardTypeNames[4];

// A card type given as a name of kCardTypeNames or as its code, 0 to 3;
// false for anything else.
bool parse_card_type(const char *text, int *card_type);

// A whole decimal int: an optional '-' and digits, nothing else; false for
// anything else or a number outside int.
bool parse_decimal_int(const char *text, int *number);

// A path buffer, as large as any path the system opens.
using PathBuffer = char[PATH_MAX];

} // namespace pkginfo

#endif
