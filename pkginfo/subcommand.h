// The words every room of the command shares: the subcommands' table as
// help and dispatch read it (each subcommand's forms, options, statuses
// and handler) and the request each handler takes.
#ifndef PKGINFO_SUBCOMMAND_H
#define PKGINFO_SUBCOMMAND_H

#include "custom_format.h"
#include "entries.h"
#include "findings.h"
#include "status.h"
#include "tree.h"

namespace pkginfo {

// The forms of output.
enum class Format { people, shell, json, custom };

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
    CustomFormat custom; // the format of --format, read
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
    PathBuffer layout;  // the same, as the layout has it, from the root's /
};

// A subcommand's handler: its status, having printed its results and
// reported what went wrong.
using Handler = Status (*)(const Request &);

// What an option does.
enum class OptionKind {
    form,    // chooses a form of output, which excludes the others that do
    werror,  // check: a warning fails as an error does
    ignore,  // check: passes over the findings of its codes
    root,    // where the tree lies
    help,    // prints the help
    version, // prints the command's version
};

// An option: its long name, its letter if it has one, the name of its
// argument if it takes one, what it does (for a form, which one), and its
// line of help (null for another spelling of the option before it).
struct Option {
    const char *name;
    char letter;
    const char *argument;
    OptionKind kind;
    Format form;
    const char *help;
};

// A subcommand: its name, its forms after the name and the options (a line
// each), its line of help and its exit statuses, the shape of its
// operands, its options, its handler, the entry it prints, if it prints
// one, and what its help says past its statuses, if anything.
struct Subcommand {
    const char *name;
    const char *forms;
    const char *summary;
    const char *statuses;
    Operands operands;
    const Option *options;
    Handler run;
    const EntryKind *entry;
    void (*more_help)();
};

} // namespace pkginfo

#endif
