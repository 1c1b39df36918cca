// pkginfo: the library's operations from a shell.
#include "custom_format.h"
#include "entries.h"
#include "operands.h"
#include "pkg_utils.h"
#include "text_output.h"
#include "tree_list.h"
#include "version_order.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <initializer_list>
#include <iterator>
#include <strings.h>
#include <unistd.h>

namespace {

using pkginfo::Format;
using pkginfo::Status;

constexpr char kSynopsis[] = "usage: pkginfo path TYPE SLOT SUBSLOT PACKAGE\n"
                             "       pkginfo name|version|card-types FILE\n"
                             "       pkginfo name|version|card-types TYPE SLOT SUBSLOT PACKAGE\n"
                             "       pkginfo show [--shell | --json | --format FORMAT] FILE\n"
                             "       pkginfo show [--shell | --json | --format FORMAT] TYPE SLOT SUBSLOT PACKAGE\n"
                             "       pkginfo list [--json | --shell | --format FORMAT] [TYPE [SLOT [SUBSLOT]]]\n"
                             "       pkginfo compare-versions V1 OP V2\n"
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
                         "  FORMAT   text with ${field} or ${field;width} for path, type, slot,\n"
                         "           subslot, package, name, version or card_types, and \\n, \\t, \\\\\n"
                         "  OP       lt le eq ne ge gt, or << <= = >= >>, as dpkg --compare-versions\n"
                         "\n"
                         "Options go before the operands, and may be abbreviated.\n"
                         "Exit status: 0 success, 1 the file or an entry is not there, 2 a usage\n"
                         "error or any other failure.  See pkginfo(1).\n";

// Values getopt_long gives for the long options: none is a character, so
// that an option given an argument tells apart from an unknown short one.
enum OptionValue { kHelpOption = 0x100, kVersionOption, kShellOption, kJsonOption, kFormatOption };

// The forms of output beyond the one for people, as the options that ask
// for them.
enum FormatOption : unsigned { kShell = 1U << 0, kJson = 1U << 1, kCustom = 1U << 2 };

constexpr option kFormatOptions[] = {{"shell", no_argument, nullptr, kShellOption},
                                     {"json", no_argument, nullptr, kJsonOption},
                                     {"format", required_argument, nullptr, kFormatOption}};

// Reports a usage error, with the word at fault if there is one; its
// status.
Status usage_error(const char *what, const char *word = nullptr)
{
    if (word != nullptr) {
        pkginfo::complain(what, word);
    } else {
        pkginfo::complain("%s", what);
    }
    std::fputs("pkginfo: try 'pkginfo --help'\n", stderr);
    return pkginfo::kFailure;
}

// Reports what getopt_long refused in `options`: an unknown option, or one
// given an argument it does not take.
Status refused_option(char **args, const option *options)
{
    for (const option *known = options; known->name != nullptr; ++known) {
        if (optopt == known->val) {
            return usage_error(known->has_arg == required_argument ? "option '--%s' needs an argument"
                                                                   : "option '--%s' takes no argument",
                               known->name);
        }
    }
    if (optopt != 0) {
        const char letter[] = {'-', static_cast<char>(optopt), '\0'};
        return usage_error("unknown option '%s'", letter);
    }
    return usage_error("unknown option '%s'", args[optind - 1]);
}

// What a subcommand is given once its options are read.
struct Invocation {
    Format format;
    const char *custom; // the format of --format
    char **operands;
    int count;
};

struct Subcommand {
    const char *name;
    unsigned formats; // the FormatOption values it takes
    Status (*run)(const Subcommand &, const Invocation &);
    const pkginfo::EntryKind *entry; // the entry it prints, if it prints one
};

// The first `count` (1 to 3) of the operands TYPE, SLOT and SUBSLOT, read
// into `card` in that order: false after reporting a usage error.
bool parse_card(char **operands, int count, int card[3])
{
    if (!pkginfo::parse_card_type(operands[0], &card[0])) {
        usage_error("TYPE is rp, fp, cc, unnamed or 0 to 3, not '%s'", operands[0]);
        return false;
    }
    const char *const not_a_number[] = {"SLOT is a decimal int, not '%s'", "SUBSLOT is a decimal int, not '%s'"};
    for (int i = 1; i < count; ++i) {
        if (!pkginfo::parse_decimal_int(operands[i], &card[i])) {
            usage_error(not_a_number[i - 1], operands[i]);
            return false;
        }
    }
    return true;
}

// The file that the operands after a subcommand name, into `path`: FILE
// itself where `file_allowed`, or the path the locator gives for a package
// identity, written into `located`.  A usage error, a name that no file of
// the tree can carry, or kSuccess.
Status resolve(const Invocation &invocation, bool file_allowed, pkginfo::PathBuffer *located, const char **path)
{
    if (invocation.count == 1 && file_allowed) {
        *path = invocation.operands[0];
        return pkginfo::kSuccess;
    }
    if (invocation.count != 4) {
        // Two or three operands are too few for an identity, unless the
        // first is no card type: then they are FILE and too many.
        int card_type = 0;
        const bool files =
            file_allowed && invocation.count > 1 && !pkginfo::parse_card_type(invocation.operands[0], &card_type);
        return usage_error(invocation.count > 4 || files ? "too many operands" : "too few operands");
    }
    int card[3] = {};
    if (!parse_card(invocation.operands, 3, card)) {
        return pkginfo::kFailure;
    }
    const char *package = invocation.operands[3];
    // Longer names cannot be a directory's, nor leave the path whole.
    if (std::strlen(package) <= NAME_MAX) {
        pkg_get_pkginfo_path(card[0], card[1], card[2], package, *located, sizeof *located);
    } else {
        (*located)[0] = '\0';
    }
    *path = *located;
    if ((*located)[0] == '\0') {
        pkginfo::complain("'%s': not a package name the software tree can hold", package);
        return pkginfo::kFailure;
    }
    return pkginfo::kSuccess;
}

Status run_path(const Subcommand & /*unused*/, const Invocation &invocation)
{
    pkginfo::PathBuffer located;
    const char *path = nullptr;
    const Status resolved = resolve(invocation, false, &located, &path);
    if (resolved == pkginfo::kSuccess) {
        pkginfo::put_for_people(path, pkginfo::escapes_for(stdout), stdout);
        std::fputc('\n', stdout);
    }
    return resolved;
}

Status run_entry(const Subcommand &subcommand, const Invocation &invocation)
{
    pkginfo::PathBuffer located;
    const char *path = nullptr;
    const Status resolved = resolve(invocation, true, &located, &path);
    return resolved != pkginfo::kSuccess ? resolved : pkginfo::print_entry(path, *subcommand.entry);
}

Status run_show(const Subcommand & /*unused*/, const Invocation &invocation)
{
    pkginfo::PathBuffer located;
    const char *path = nullptr;
    const Status resolved = resolve(invocation, true, &located, &path);
    if (resolved != pkginfo::kSuccess) {
        return resolved;
    }
    // Where the file lies in the tree, as list gives it: nowhere for a FILE
    // operand or the boot packages' file.
    pkginfo::Record place{path, nullptr, nullptr, nullptr, nullptr, nullptr};
    // place points into these after the if.
    // cppcheck-suppress variableScope
    char slot[16];
    // cppcheck-suppress variableScope
    char subslot[16];
    int card[3] = {};
    if (invocation.count == 4 && std::strcmp(path, "/.pkginfo") != 0 && parse_card(invocation.operands, 3, card)) {
        std::snprintf(slot, sizeof slot, "%d", card[1]);
        std::snprintf(subslot, sizeof subslot, "%d", card[2] == -1 ? 0 : card[2]);
        place = {path, pkginfo::kCardTypeNames[card[0]], slot, subslot, invocation.operands[3], nullptr};
    }
    return pkginfo::print_show(path, invocation.format, invocation.custom, place);
}

Status run_list(const Subcommand & /*unused*/, const Invocation &invocation)
{
    if (invocation.count > 3) {
        return usage_error("too many operands");
    }
    int card[3] = {-1, 0, 0};
    if (invocation.count > 0 && !parse_card(invocation.operands, invocation.count, card)) {
        return pkginfo::kFailure;
    }
    pkginfo::ListFilter filter;
    filter.card_type = card[0];
    filter.by_slot = invocation.count > 1;
    filter.slot = card[1];
    filter.by_subslot = invocation.count > 2;
    filter.subslot = card[2];
    return pkginfo::print_list(invocation.format, invocation.custom, filter);
}

// Whether `versions[0] relation versions[1]` holds, as in dpkg's
// --compare-versions: kSuccess where it does, kNotThere where it does not.
Status run_compare_versions(const Subcommand & /*unused*/, const Invocation &invocation)
{
    if (invocation.count != 3) {
        return usage_error(invocation.count < 3 ? "too few operands" : "too many operands");
    }
    static const struct {
        const char *names[2];
        bool holds[3]; // when V1 sorts before, with or after V2
    } kRelations[] = {
        {{"lt", "<<"}, {true, false, false}}, {{"le", "<="}, {true, true, false}},
        {{"eq", "="}, {false, true, false}},  {{"ne", nullptr}, {true, false, true}},
        {{"ge", ">="}, {false, true, true}},  {{"gt", ">>"}, {false, false, true}},
    };
    const char *const op = invocation.operands[1];
    const bool *holds = nullptr;
    for (const auto &relation : kRelations) {
        for (const char *name : relation.names) {
            if (name != nullptr && std::strcmp(op, name) == 0) {
                holds = relation.holds;
            }
        }
    }
    if (holds == nullptr) {
        return usage_error("OP is lt, le, eq, ne, ge, gt, <<, <=, =, >= or >>, not '%s'", op);
    }
    pkginfo::Version versions[2];
    for (int i = 0; i < 2; ++i) {
        const char *const text = invocation.operands[i == 0 ? 0 : 2];
        const char *why = nullptr;
        const pkginfo::VersionSyntax syntax = pkginfo::parse_version(text, &versions[i], &why);
        if (syntax == pkginfo::VersionSyntax::refused) {
            pkginfo::complain("version '%s' has bad syntax: %s", text, why);
            return pkginfo::kFailure;
        }
        if (syntax == pkginfo::VersionSyntax::warned) {
            pkginfo::complain("warning: version '%s' has bad syntax: %s", text, why);
        }
    }
    const int order = pkginfo::compare_versions(versions[0], versions[1]);
    return holds[order < 0 ? 0 : order == 0 ? 1 : 2] ? pkginfo::kSuccess : pkginfo::kNotThere;
}

const Subcommand kSubcommands[] = {
    {"path", 0, run_path, nullptr},
    {"name", 0, run_entry, &pkginfo::kEntryKinds[0]},
    {"version", 0, run_entry, &pkginfo::kEntryKinds[1]},
    {"card-types", 0, run_entry, &pkginfo::kEntryKinds[2]},
    {"show", kShell | kJson | kCustom, run_show, nullptr},
    {"list", kShell | kJson | kCustom, run_list, nullptr},
    {"compare-versions", 0, run_compare_versions, nullptr},
};

// An operand that looks like a long option, unless "--" ended the options:
// options go before the operands.
const char *misplaced_option(char **operands, int count, bool after_double_dash)
{
    for (int i = 0; i < count && !after_double_dash; ++i) {
        if (std::strncmp(operands[i], "--", 2) == 0) {
            return operands[i];
        }
    }
    return nullptr;
}

// Runs the subcommand args[0] with the words after it.
Status run(int count, char **args)
{
    const Subcommand *subcommand = nullptr;
    for (const Subcommand &candidate : kSubcommands) {
        if (std::strcmp(args[0], candidate.name) == 0) {
            subcommand = &candidate;
        }
    }
    if (subcommand == nullptr) {
        return usage_error("unknown subcommand '%s'", args[0]);
    }

    option options[std::size(kFormatOptions) + 1] = {};
    std::size_t taken = 0;
    for (std::size_t i = 0; i < std::size(kFormatOptions); ++i) {
        if ((subcommand->formats & (1U << i)) != 0) {
            options[taken++] = kFormatOptions[i];
        }
    }
    Format format = Format::people;
    const char *custom = nullptr;
    optind = 0;
    // '+': operands end the options, so that a SUBSLOT of -1 is an operand.
    for (int c; (c = getopt_long(count, args, "+", options, nullptr)) != -1;) {
        if (c == '?') {
            return refused_option(args, options);
        }
        const Format chosen = c == kShellOption ? Format::shell : c == kJsonOption ? Format::json : Format::custom;
        if (format != Format::people && format != chosen) {
            return usage_error(format == Format::custom || chosen == Format::custom
                                   ? "--format excludes --shell and --json"
                                   : "--shell and --json exclude each other");
        }
        format = chosen;
        custom = chosen == Format::custom ? optarg : custom;
    }
    if (custom != nullptr) {
        char fault[64];
        if (const char *why = pkginfo::format_fault(custom, fault, sizeof fault)) {
            return usage_error(why, fault);
        }
    }
    const Invocation invocation{format, custom, args + optind, count - optind};
    const bool after_double_dash = optind > 1 && std::strcmp(args[optind - 1], "--") == 0;
    if (const char *word = misplaced_option(invocation.operands, invocation.count, after_double_dash)) {
        return usage_error("options go before the operands, and '%s' comes after one", word);
    }
    return subcommand->run(*subcommand, invocation);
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
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        pkginfo::complain("write error: %s", std::strerror(errno != 0 ? errno : EIO));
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
    const option options[] = {
        {"help", no_argument, nullptr, kHelpOption}, {"version", no_argument, nullptr, kVersionOption}, {}};
    for (int c; (c = getopt_long(argc, argv, "+h", options, nullptr)) != -1;) {
        switch (c) {
        case 'h':
        case kHelpOption:
            std::fputs(kSynopsis, stdout);
            std::fputs(kHelp, stdout);
            return finish(pkginfo::kSuccess);
        case kVersionOption:
            std::printf("pkginfo %s\n", PKG_UTILS_VERSION_STRING);
            return finish(pkginfo::kSuccess);
        default:
            return refused_option(argv, options);
        }
    }
    if (optind >= argc) {
        return usage_error("no subcommand");
    }
    return finish(run(argc - optind, argv + optind));
}
