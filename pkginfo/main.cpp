// pkginfo: the library's operations from a shell.
#include "custom_format.h"
#include "entries.h"
#include "operands.h"
#include "pkg_utils.h"
#include "show.h"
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

// What getopt_long returns for each long option: values above every char,
// so that none is taken for a short option, and so that refused_option
// can tell from optopt which long option was refused.
enum OptionValue { kHelpOption = 0x100, kVersionOption, kShellOption, kJsonOption, kFormatOption };

// The options of the subcommands that print entries, each choosing a form
// of output other than the one for people.
constexpr option kFormatOptions[] = {{"shell", no_argument, nullptr, kShellOption},
                                     {"json", no_argument, nullptr, kJsonOption},
                                     {"format", required_argument, nullptr, kFormatOption},
                                     {}};
constexpr option kNoOptions[] = {{}};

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

// The operands a subcommand takes after its options.
enum class Operands {
    identity,         // TYPE SLOT SUBSLOT PACKAGE
    file_or_identity, // FILE, or TYPE SLOT SUBSLOT PACKAGE
    card_filter,      // [TYPE [SLOT [SUBSLOT]]]
    three_words,      // V1 OP V2
};

// A subcommand's operands, read as its row's shape asks, and its options.
struct Request {
    Format format = Format::people;
    const char *custom = nullptr; // the format of --format
    // The file to read: FILE, or the path the locator gives for the identity.
    const char *path = nullptr;
    // The identity's TYPE, SLOT and SUBSLOT, and PACKAGE; none for FILE.
    int card[3] = {};
    const char *package = nullptr;
    pkginfo::ListFilter filter;
    char **words = nullptr; // the three words
    const pkginfo::EntryKind *entry = nullptr;
};

struct Subcommand {
    const char *name;
    Operands operands;
    const option *options;
    Status (*run)(const Request &);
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

// Reads a package identity into `request`, its path written into
// `located`: a usage error, a name that no file of the tree can carry, or
// kSuccess.
Status read_identity(char **operands, Request *request, pkginfo::PathBuffer *located)
{
    if (!parse_card(operands, 3, request->card)) {
        return pkginfo::kFailure;
    }
    request->package = operands[3];
    // Longer names cannot be a directory's, nor leave the path whole.
    (*located)[0] = '\0';
    if (std::strlen(request->package) <= NAME_MAX) {
        pkg_get_pkginfo_path(request->card[0], request->card[1], request->card[2], request->package, *located,
                             sizeof *located);
    }
    if ((*located)[0] == '\0') {
        pkginfo::complain("'%s': not a package name the software tree can hold", request->package);
        return pkginfo::kFailure;
    }
    request->path = *located;
    return pkginfo::kSuccess;
}

// Reads the `count` operands as `shape` asks into `request`, a located
// path into `located`: a usage error, a name that no file of the tree can
// carry, or kSuccess.
Status read_operands(Operands shape, char **operands, int count, Request *request, pkginfo::PathBuffer *located)
{
    switch (shape) {
    case Operands::file_or_identity:
        if (count == 1) {
            request->path = operands[0];
            return pkginfo::kSuccess;
        }
        if (count == 2 || count == 3) {
            // Too few for an identity, unless the first is no card type:
            // then they are FILE and too many.
            int card_type = 0;
            return usage_error(pkginfo::parse_card_type(operands[0], &card_type) ? "too few operands"
                                                                                 : "too many operands");
        }
        [[fallthrough]];
    case Operands::identity:
        if (count != 4) {
            return usage_error(count < 4 ? "too few operands" : "too many operands");
        }
        return read_identity(operands, request, located);
    case Operands::card_filter: {
        if (count > 3) {
            return usage_error("too many operands");
        }
        int card[3] = {-1, 0, 0};
        if (count > 0 && !parse_card(operands, count, card)) {
            return pkginfo::kFailure;
        }
        request->filter.card_type = card[0];
        request->filter.by_slot = count > 1;
        request->filter.slot = card[1];
        request->filter.by_subslot = count > 2;
        request->filter.subslot = card[2];
        return pkginfo::kSuccess;
    }
    case Operands::three_words:
        if (count != 3) {
            return usage_error(count < 3 ? "too few operands" : "too many operands");
        }
        request->words = operands;
        return pkginfo::kSuccess;
    }
    return pkginfo::kFailure;
}

Status run_path(const Request &request)
{
    pkginfo::put_for_people(request.path, pkginfo::escapes_for(stdout), stdout);
    std::fputc('\n', stdout);
    return pkginfo::kSuccess;
}

Status run_entry(const Request &request)
{
    return pkginfo::print_entry(request.path, *request.entry);
}

Status run_show(const Request &request)
{
    // Where the file lies in the tree, as list gives it: nowhere for a FILE
    // operand or the boot packages' file.
    pkginfo::Record place{request.path, nullptr, nullptr, nullptr, nullptr, nullptr};
    // place points into these after the if.
    // cppcheck-suppress variableScope
    char slot[16];
    // cppcheck-suppress variableScope
    char subslot[16];
    if (request.package != nullptr && std::strcmp(request.path, "/.pkginfo") != 0) {
        std::snprintf(slot, sizeof slot, "%d", request.card[1]);
        std::snprintf(subslot, sizeof subslot, "%d", request.card[2] == -1 ? 0 : request.card[2]);
        place = {request.path, pkginfo::kCardTypeNames[request.card[0]], slot, subslot, request.package, nullptr};
    }
    return pkginfo::print_show(request.path, request.format, request.custom, place);
}

Status run_list(const Request &request)
{
    return pkginfo::print_list(request.format, request.custom, request.filter);
}

// Whether `V1 OP V2` holds, as in dpkg's --compare-versions: kSuccess
// where it does, kNotThere where it does not.
Status run_compare_versions(const Request &request)
{
    static const struct {
        const char *names[2];
        bool holds[3]; // when V1 sorts before, with or after V2
    } kRelations[] = {
        {{"lt", "<<"}, {true, false, false}}, {{"le", "<="}, {true, true, false}},
        {{"eq", "="}, {false, true, false}},  {{"ne", nullptr}, {true, false, true}},
        {{"ge", ">="}, {false, true, true}},  {{"gt", ">>"}, {false, false, true}},
    };
    const char *const op = request.words[1];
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
        const char *const text = request.words[i == 0 ? 0 : 2];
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
    {"path", Operands::identity, kNoOptions, run_path, nullptr},
    {"name", Operands::file_or_identity, kNoOptions, run_entry, &pkginfo::kEntryKinds[0]},
    {"version", Operands::file_or_identity, kNoOptions, run_entry, &pkginfo::kEntryKinds[1]},
    {"card-types", Operands::file_or_identity, kNoOptions, run_entry, &pkginfo::kEntryKinds[2]},
    {"show", Operands::file_or_identity, kFormatOptions, run_show, nullptr},
    {"list", Operands::card_filter, kFormatOptions, run_list, nullptr},
    {"compare-versions", Operands::three_words, kNoOptions, run_compare_versions, nullptr},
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

// Reads the options of `subcommand` from `args` into `request`: a usage
// error, or kSuccess with optind at the first operand.
Status read_options(const Subcommand &subcommand, int count, char **args, Request *request)
{
    optind = 0;
    // '+': operands end the options, so that a SUBSLOT of -1 is an operand.
    for (int c; (c = getopt_long(count, args, "+", subcommand.options, nullptr)) != -1;) {
        if (c == '?') {
            return refused_option(args, subcommand.options);
        }
        const Format chosen = c == kShellOption ? Format::shell : c == kJsonOption ? Format::json : Format::custom;
        if (request->format != Format::people && request->format != chosen) {
            return usage_error(request->format == Format::custom || chosen == Format::custom
                                   ? "--format excludes --shell and --json"
                                   : "--shell and --json exclude each other");
        }
        request->format = chosen;
        request->custom = chosen == Format::custom ? optarg : request->custom;
    }
    if (request->custom != nullptr) {
        char fault[64];
        if (const char *why = pkginfo::format_fault(request->custom, fault, sizeof fault)) {
            return usage_error(why, fault);
        }
    }
    const bool after_double_dash = optind > 1 && std::strcmp(args[optind - 1], "--") == 0;
    if (const char *word = misplaced_option(args + optind, count - optind, after_double_dash)) {
        return usage_error("options go before the operands, and '%s' comes after one", word);
    }
    return pkginfo::kSuccess;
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
    Request request;
    request.entry = subcommand->entry;
    pkginfo::PathBuffer located;
    Status status = read_options(*subcommand, count, args, &request);
    if (status == pkginfo::kSuccess) {
        status = read_operands(subcommand->operands, args + optind, count - optind, &request, &located);
    }
    return status == pkginfo::kSuccess ? subcommand->run(request) : status;
}

// Whether loading the locale named by LC_ALL, LC_CTYPE or LANG can change
// what is printed.  It can on a terminal, where escaping depends on the
// codeset, and in a locale whose codeset is not UTF-8, whose whitespace
// trims values.  In a UTF-8 locale, as in C, only the six ASCII spaces are
// whitespace, so the C locale prints the same.  Loading a locale costs
// much of a start, which scripts pay in loops.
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
