// The subcommands' table as help and dispatch read it: each subcommand's
// forms, options, statuses and handler.
#ifndef PKGINFO_SUBCOMMAND_H
#define PKGINFO_SUBCOMMAND_H

#include "entries.h"
#include "operands.h"
#include "status.h"

namespace pkginfo {

// An option: its long name, its letter if it has one, the name of its
// argument if it takes one, what getopt_long returns for it, its line of
// help (null for another spelling of the option before it), and whether
// it chooses a form of output, which excludes the others that do.
struct Option {
    const char *name;
    char letter;
    const char *argument;
    int value;
    const char *help;
    bool form;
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
    Status (*run)(const Request &);
    const EntryKind *entry;
    void (*more_help)();
};

} // namespace pkginfo

#endif
