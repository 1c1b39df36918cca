// The operands of the subcommands: card types, card numbers, the file
// they lead to, a listing's cards and compare-versions' words, read as a
// subcommand's shape asks into a request for its handler.
#ifndef PKGINFO_OPERANDS_H
#define PKGINFO_OPERANDS_H

#include "status.h"
#include "subcommand.h"

namespace pkginfo {

// A card type given as a name of kCardTypeNames or as its code, from 0;
// false for anything else.
bool parse_card_type(const char *text, int *card_type);

// Reads the `count` operands as `shape` asks into `request`: a usage
// error, a name that no file of the tree can carry, or kSuccess.
Status read_operands(Operands shape, char **operands, int count, Request *request);

} // namespace pkginfo

#endif
