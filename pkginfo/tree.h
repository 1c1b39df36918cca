// The software tree as the command finds it: below the root that --root
// names, or the machine's own, laid out as the locator lays it out
// (layout.h), with the card types' names and the numbers of the cards.
#ifndef PKGINFO_TREE_H
#define PKGINFO_TREE_H

#include "layout.h"
#include "status.h"

#include <climits>
#include <iterator>

namespace pkginfo {

// A path buffer, as large as any path the system opens.
using PathBuffer = char[PATH_MAX];

// The card-type names the command takes and prints, indexed by their code.
inline constexpr const char *kCardTypeNames[] = {"rp", "fp", "cc", "unnamed"};
inline constexpr int kCardTypeCount = static_cast<int>(std::size(kCardTypeNames));

// The card-type names, separated by commas but the last, which `last`
// comes before, and then "0 to" and the highest code after `codes`:
// "rp, fp, cc or unnamed, or the code 0 to 3".
const char *card_types_named(const char *last, const char *codes);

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

// A whole decimal int, as the locator writes a card's number: an optional
// '-' and digits, nothing else; false for anything else or a number
// outside int.
bool parse_decimal_int(const char *text, int *number);

// Takes the directory `dir` for the root of every path the command
// computes or walks: `*root` receives it as a prefix, without a trailing
// slash (the empty string for /).  A usage error where it is no directory
// that can be searched.
Status take_root(const char *dir, const char **root);

// Writes `path`, a path of the layout, as it lies below `root` into `out`;
// false where it does not fit.
bool place_under(const char *root, const char *path, PathBuffer &out);

// Writes `dir`, a slash and `name` to `path`; false where it does not fit.
bool join_path(PathBuffer &path, const char *dir, const char *name);

} // namespace pkginfo

#endif
