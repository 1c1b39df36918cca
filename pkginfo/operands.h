// The operands of the subcommands: card types, card numbers, the file
// they lead to, a listing's cards and compare-versions' words, read as a
// subcommand's shape asks into a request for its handler.
#ifndef PKGINFO_OPERANDS_H
#define PKGINFO_OPERANDS_H

#include "entries.h"
#include "findings.h"
#include "output_forms.h"
#include "status.h"
#include "tree.h"

#include <climits>
#include <cstddef>

namespace pkginfo {

// A card type given as a name of kCardTypeNames or as its code, 0 to 3;
// false for anything else.
bool parse_card_type(const char *text, int *card_type);

// Which packages a listing takes: all of them, or those of one card type,
// of one card (a slot of the type), or of one subslot of a card, each
// given as the locator takes it.
struct ListFilter {
    int card_type = -1; // -1 for every card type
    bool by_slot = false;
    int slot = 0;
    bool by_subslot = false;
    int subslot = 0;
};

// The operands a subcommand takes after its options.
enum class Operands {
    identity,         // TYPE SLOT SUBSLOT PACKAGE
    file_or_identity, // FILE, or TYPE SLOT SUBSLOT PACKAGE
    card_filter,      // [TYPE [SLOT [SUBSLOT]]]
    three_words,      // V1 OP V2, whatever they begin with
    files_or_filter,  // FILE..., or [TYPE [SLOT [SUBSLOT]]], as the first is a card type
};

// A subcommand's options and operands, as its handler takes them.
struct Request {
    Format format = Format::people;
    const char *custom = nullptr; // the format of --format
    // Where the tree lies: a prefix of every path of its layout, "" for the
    // machine's own.
    const char *root = "";
    // The file to read: FILE, or the path the locator gives for the
    // identity, below the root.
    const char *path = nullptr;
    // The identity's TYPE, SLOT and SUBSLOT, and PACKAGE; none for FILE.
    int card[3] = {};
    const char *package = nullptr;
    bool boot = false; // the identity is a boot package's
    ListFilter filter;
    char **words = nullptr; // the three words
    char **files = nullptr; // FILE...
    int file_count = 0;
    bool werror = false; // check: a warning fails as an error does
    Ignored ignored;     // check: the findings passed over
    const EntryKind *entry = nullptr;
    PathBuffer located; // the path of the identity's file, below the root
};

// Reads the `count` operands as `shape` asks into `request`: a usage
// error, a name that no file of the tree can carry, or kSuccess.
Status read_operands(Operands shape, char **operands, int count, Request *request);

// `pkginfo path`: the path that the locator gives for the identity.
Status run_path(const Request &request);

} // namespace pkginfo

#endif
