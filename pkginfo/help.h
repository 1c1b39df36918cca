// The command's help, made from its table of subcommands: `pkginfo
// --help` and `pkginfo SUBCOMMAND --help` can never disagree.
#ifndef PKGINFO_HELP_H
#define PKGINFO_HELP_H

#include "subcommand.h"

#include <cstddef>

namespace pkginfo {

// `pkginfo SUBCOMMAND --help`: its synopsis, the words and options it
// takes, then `common` (those it reads besides its own, ended by an empty
// one), and its exit statuses.
void put_subcommand_help(const Subcommand &subcommand, const Option *common);

// `pkginfo --help`: the synopsis and summary of each of the `count`
// subcommands, the words they take, and `root`, the option that says
// where the tree lies.
void put_command_help(const Subcommand *subcommands, std::size_t count, const Option &root);

} // namespace pkginfo

#endif
