// pkginfo: the library's operations from a shell.
#include "entries.h"
#include "operands.h"
#include "pkg_utils.h"
#include "text_output.h"
#include "tree_list.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <initializer_list>
#include <strings.h>
#include <unistd.h>

namespace {

using pkginfo::Status;

constexpr char kSynopsis[] = "usage: pkginfo path TYPE SLOT SUBSLOT PACKAGE\n"
                             "       pkginfo name|version|card-types FILE\n"
                             "       pkginfo name|version|card-types TYPE SLOT SUBSLOT PACKAGE\n"
                             "       pkginfo show [--shell | --json] FILE\n"
                             "       pkginfo show [--shell | --json] TYPE SLOT SUBSLOT PACKAGE\n"
                             "       pkginfo list [--json]\n"
                             "       pkginfo --help\n"
                             "       pkginfo --version\n";

constexpr char kHelp[] = "\n"
                         "Locates and reads package information files (.pkginfo) of the software\n"
                         "tree under /tmp/sw.\n"
                         "\n"
                         "  TYPE     rp, fp, cc or unnamed, or the code 0 to 3\n"
                         "  SLOT     the card number, a decimal int\n"
                         "  SUBSLOT  the second card number, a decimal int; -1 for none\n"
                         "  PACKAGE  the package name; names beginning rp_boot are boot packages\n"
                         "  FILE     a package information file\n"
                         "\n"
                         "Exit status: 0 success, 1 the file or an entry is not there, 2 a usage\n"
                         "error or any other failure.  See pkginfo(1).\n";

// Reports a usage error, with the word at fault if there is one; its
// status.
Status usage_error(const char *what, const char *word = nullptr)
{
    if (word != nullptr) {
        pkginfo::complain("%s '%s'", what, word);
    } else {
        pkginfo::complain("%s", what);
    }
    std::fputs("pkginfo: try 'pkginfo --help'\n", stderr);
    return pkginfo::kFailure;
}

// Reports the option getopt_long just refused.
Status unknown_option(char **args)
{
    // A short option's letter, or the whole word of a long one.
    const char letter[] = {'-', static_cast<char>(optopt), '\0'};
    return usage_error("unknown option", optopt != 0 ? letter : args[optind - 1]);
}

// The file the operands after a subcommand name: FILE itself, or the path
// the locator gives for a package identity, written into `located`.  A
// usage error, a name the locator rejects, or kSuccess.
Status resolve(char **operands, int count, bool file_allowed, pkginfo::PathBuffer *located, const char **path)
{
    if (count == 1 && file_allowed) {
        *path = operands[0];
        return pkginfo::kSuccess;
    }
    if (count != 4) {
        return usage_error(count < 4 ? "too few operands" : "too many operands");
    }
    int card_type = 0;
    int slot = 0;
    int subslot = 0;
    if (!pkginfo::parse_card_type(operands[0], &card_type)) {
        return usage_error("TYPE is rp, fp, cc, unnamed or 0 to 3, not", operands[0]);
    }
    if (!pkginfo::parse_decimal_int(operands[1], &slot)) {
        return usage_error("SLOT is a decimal int, not", operands[1]);
    }
    if (!pkginfo::parse_decimal_int(operands[2], &subslot)) {
        return usage_error("SUBSLOT is a decimal int, not", operands[2]);
    }
    pkg_get_pkginfo_path(card_type, slot, subslot, operands[3], *located, sizeof *located);
    *path = *located;
    if ((*located)[0] == '\0') {
        pkginfo::complain("'%s': not a package name the software tree can hold", operands[3]);
        return pkginfo::kFailure;
    }
    return pkginfo::kSuccess;
}

// Runs `subcommand` with the words after it, argv-style (args[0] is the
// subcommand itself).
Status run(const char *subcommand, int count, char **args)
{
    const bool show = std::strcmp(subcommand, "show") == 0;
    const bool list = std::strcmp(subcommand, "list") == 0;
    const pkginfo::EntryKind *entry = nullptr;
    for (const pkginfo::EntryKind &kind : pkginfo::kEntryKinds) {
        if (std::strcmp(subcommand, kind.subcommand) == 0) {
            entry = &kind;
        }
    }
    if (!show && !list && entry == nullptr && std::strcmp(subcommand, "path") != 0) {
        return usage_error("unknown subcommand", subcommand);
    }

    enum { kShell = 1, kJson };
    const option show_options[] = {{"shell", no_argument, nullptr, kShell}, {"json", no_argument, nullptr, kJson}, {}};
    const option list_options[] = {{"json", no_argument, nullptr, kJson}, {}};
    const option no_options[] = {{}};
    const option *options = show ? show_options : list ? list_options : no_options;
    pkginfo::Format format = pkginfo::Format::people;
    optind = 0;
    // '+': operands end the options, so that a SUBSLOT of -1 is an operand.
    for (int c; (c = getopt_long(count, args, "+", options, nullptr)) != -1;) {
        if (c == '?') {
            return unknown_option(args);
        }
        const pkginfo::Format chosen = c == kShell ? pkginfo::Format::shell : pkginfo::Format::json;
        if (format != pkginfo::Format::people && format != chosen) {
            return usage_error("--shell and --json exclude each other");
        }
        format = chosen;
    }
    char **operands = args + optind;
    const int operand_count = count - optind;

    if (list) {
        return operand_count == 0 ? pkginfo::print_list(format == pkginfo::Format::json)
                                  : usage_error("list takes no operands");
    }
    pkginfo::PathBuffer located;
    const char *path = nullptr;
    const Status resolved = resolve(operands, operand_count, entry != nullptr || show, &located, &path);
    if (resolved != pkginfo::kSuccess) {
        return resolved;
    }
    if (entry != nullptr) {
        return pkginfo::print_entry(path, *entry);
    }
    if (show) {
        return pkginfo::print_show(path, format);
    }
    std::printf("%s\n", path);
    return pkginfo::kSuccess;
}

// Whether the environment's LC_CTYPE can change what is printed.  Values
// are trimmed with the locale's whitespace, but in a UTF-8 locale, as in C,
// no byte is a space but the six ASCII ones; escaping for a terminal needs
// the codeset.  Loading a locale is much of a start, which scripts pay in
// loops, so it is loaded only where it matters.
bool locale_changes_output()
{
    if (isatty(STDOUT_FILENO) != 0 || isatty(STDERR_FILENO) != 0) {
        return true;
    }
    const char *name = nullptr;
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(variable);
        if (name != nullptr && *name != '\0') {
            break;
        }
    }
    if (name == nullptr || *name == '\0' || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) {
        return false;
    }
    const char *codeset = std::strchr(name, '.');
    return codeset == nullptr || (strncasecmp(codeset, ".UTF-8", 6) != 0 && strncasecmp(codeset, ".utf8", 5) != 0);
}

// Every result must reach stdout: a write error is a failure.
int finish(Status status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        pkginfo::complain("write error: %s", std::strerror(errno));
        return pkginfo::kFailure;
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    if (locale_changes_output()) {
        std::setlocale(LC_CTYPE, "");
    }
    opterr = 0;
    const option options[] = {{"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {}};
    for (int c; (c = getopt_long(argc, argv, "+", options, nullptr)) != -1;) {
        switch (c) {
        case 'h':
            std::fputs(kSynopsis, stdout);
            std::fputs(kHelp, stdout);
            return finish(pkginfo::kSuccess);
        case 'V':
            std::printf("pkginfo %s\n", PKG_UTILS_VERSION_STRING);
            return finish(pkginfo::kSuccess);
        default:
            return unknown_option(argv);
        }
    }
    if (optind >= argc) {
        return usage_error("no subcommand");
    }
    return finish(run(argv[optind], argc - optind, argv + optind));
}
