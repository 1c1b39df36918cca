// The command's help, made from its table of subcommands: `pkginfo
// --help` and `pkginfo SUBCOMMAND --help` can never disagree.
#ifndef PKGINFO_HELP_H
#define PKGINFO_HELP_H

#include "subcommand.h"

#include <cstddef>

namespace pkginfo {

// `pkginfo SUBCOMMAND --help`: its synopsis, the words and options it
// takes, `help` (the --help every subcommand has) among them, and its
// exit statuses.
void put_subcommand_help(const Subcommand &subcommand, const Option &help);

// `pkginfo --help`: the synopsis and summary of each of the `count`
// subcommands, and the words they take.
void put_command_help(const Subcommand *subcommands, std::size_t count);

} // namespace pkginfo

#endif
