// pkginfo: the library's operations from a shell.
#include "check.h"
#include "custom_format.h"
#include "entries.h"
#include "findings.h"
#include "help.h"
#include "operands.h"
#include "output_forms.h"
#include "pkg_utils.h"
#include "show.h"
#include "standard_output.h"
#include "status.h"
#include "text_output.h"
#include "tree_list.h"
#include "version_order.h"

#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <initializer_list>
#include <iterator>
#include <strings.h>
#include <unistd.h>

namespace {

using pkginfo::Format;
using pkginfo::Operands;
using pkginfo::Option;
using pkginfo::Request;
using pkginfo::Status;
using pkginfo::Subcommand;
using pkginfo::usage_error;

// What getopt_long returns for each long option without a letter: values
// above every char, so that none is taken for a short option.
enum OptionValue { kVersionOption = 0x100, kWerrorOption, kIgnoreOption, kFormOption };

// What getopt_long returns for the option of the form `format`.
constexpr int form_option(Format format)
{
    return kFormOption + static_cast<int>(format);
}

// The options of the subcommands that print entries, each choosing a form
// of output other than the one for people.
constexpr Option kFormatOptions[] = {
    {"shell", '\0', nullptr, form_option(Format::shell), "as shell assignments, which eval turns into variables", true},
    {"json", '\0', nullptr, form_option(Format::json), "as JSON, an object a package", true},
    {"format", 'f', "FORMAT", 'f', "as FORMAT, which is read as dpkg-query reads its --showformat", true},
    {"showformat", '\0', "FORMAT", 'f', nullptr, true},
    {},
};
// check's: the form of its findings, and how strict it is.
constexpr Option kCheckOptions[] = {
    {"json", '\0', nullptr, form_option(Format::json), "as JSON, an object a finding", true},
    {"werror", '\0', nullptr, kWerrorOption, "prints and counts every warning as an error, for a strict build", false},
    {"ignore", 'e', "CODES", kIgnoreOption, "passes over the findings of CODES: neither printed nor counted", false},
    {},
};
constexpr Option kNoOptions[] = {{}};
// Every subcommand's, besides its own.
constexpr Option kHelpOptions[] = {{"help", 'h', nullptr, 'h', "prints this help", false}, {}};
constexpr Option kHelpOption = kHelpOptions[0];
static_assert(kHelpOption.value == 'h', "help.cpp names --help by its letter");
// The command's own.
constexpr Option kCommandOptions[] = {
    kHelpOption, {"version", '\0', nullptr, kVersionOption, "prints the version", false}, {}};

// How many of `options` a long option word (--name or --name=value)
// could stand for.
int options_meant(const char *word, const Option *options)
{
    const char *name = word + 2;
    const std::size_t length = std::strcspn(name, "=");
    int meant = 0;
    for (const Option *known = options; known->name != nullptr; ++known) {
        meant += std::strncmp(known->name, name, length) == 0 ? 1 : 0;
    }
    return meant;
}

// The option of `options` that a word of the command line spells: a
// letter (-f), or a long name or the start of one only (--form=x); null
// for none or for several.
const Option *option_spelled(const char *word, const Option *options)
{
    const Option *spelled = nullptr;
    if (std::strncmp(word, "--", 2) != 0) {
        for (const Option *known = options; known->name != nullptr; ++known) {
            spelled = known->letter == word[1] ? known : spelled;
        }
        return spelled;
    }
    const char *name = word + 2;
    const std::size_t length = std::strcspn(name, "=");
    int starting = 0;
    for (const Option *known = options; known->name != nullptr; ++known) {
        if (std::strncmp(known->name, name, length) == 0) {
            if (known->name[length] == '\0') {
                return known;
            }
            spelled = known;
            ++starting;
        }
    }
    return starting == 1 ? spelled : nullptr;
}

// Reports what getopt_long refused in `options`: an unknown or ambiguous
// option, or one given an argument it does not take or not given one it
// needs.
Status refused_option(char **args, const Option *options)
{
    const char *word = args[optind - 1];
    if (optopt != 0) {
        const Option *known = option_spelled(word, options);
        known = known != nullptr ? known : option_spelled(word, kHelpOptions);
        if (known != nullptr && known->value == optopt) {
            char spelled[32];
            if (std::strncmp(word, "--", 2) != 0) {
                std::snprintf(spelled, sizeof spelled, "-%c", known->letter);
            } else {
                std::snprintf(spelled, sizeof spelled, "--%s", known->name);
            }
            return usage_error(known->argument != nullptr ? "option '%s' needs an argument"
                                                          : "option '%s' takes no argument",
                               spelled);
        }
        const char letter[] = {'-', static_cast<char>(optopt), '\0'};
        return usage_error("unknown option '%s'", letter);
    }
    return usage_error(options_meant(word, options) > 1 ? "option '%s' is ambiguous" : "unknown option '%s'", word);
}

constexpr char kIdentityForms[] = "FILE\nTYPE SLOT SUBSLOT PACKAGE";
constexpr char kEntryStatuses[] =
    "0 success, 1 the file or the entry is not there, 2 a usage error or any other failure.";

const Subcommand kSubcommands[] = {
    {"path", "TYPE SLOT SUBSLOT PACKAGE", "prints the path of a package's file in the tree",
     "0 success, 2 a usage error or any other failure.", Operands::identity, kNoOptions, pkginfo::run_path, nullptr,
     nullptr},
    {"name", kIdentityForms, "prints the entry Name of a package's file", kEntryStatuses, Operands::file_or_identity,
     kNoOptions, pkginfo::run_entry, &pkginfo::kEntryKinds[0], nullptr},
    {"version", kIdentityForms, "prints the entry .Version", kEntryStatuses, Operands::file_or_identity, kNoOptions,
     pkginfo::run_entry, &pkginfo::kEntryKinds[1], nullptr},
    {"card-types", kIdentityForms, "prints the entry .CardTypes", kEntryStatuses, Operands::file_or_identity,
     kNoOptions, pkginfo::run_entry, &pkginfo::kEntryKinds[2], nullptr},
    {"show", kIdentityForms, "prints the entries, for people or as the options ask",
     "0 success, 1 the file or an entry it prints is not there, 2 a usage error or any other failure.",
     Operands::file_or_identity, kFormatOptions, pkginfo::run_show, nullptr, nullptr},
    {"list", "[TYPE [SLOT [SUBSLOT]]]", "lists the packages of the tree, or of the card type, card or subslot",
     "0 success, 1 no such card in the tree, 2 a usage error or any other failure; a failing package is left "
     "out, the others are listed.",
     Operands::card_filter, kFormatOptions, pkginfo::run_list, nullptr, nullptr},
    {"check", "FILE...\n[TYPE [SLOT [SUBSLOT]]]",
     "checks package files, or the tree's, for what the readers would not see",
     "0 no error, warnings aside, 1 an error (with --werror, any finding), 2 a usage error or a failure of the "
     "command itself.",
     Operands::files_or_filter, kCheckOptions, pkginfo::run_check, nullptr, pkginfo::put_finding_help},
    {"compare-versions", "V1 OP V2", "tells whether V1 OP V2 holds, as dpkg --compare-versions",
     "0 it holds, 1 it does not, 2 a usage error or a version dpkg refuses.", Operands::three_words, kNoOptions,
     pkginfo::run_compare_versions, nullptr, nullptr},
};

// Marks the codes of `codes`, separated by commas, as ignored: false
// after a usage error for a code no finding has.
bool ignore_codes(const char *codes, pkginfo::Ignored *ignored)
{
    for (const char *code = codes;; ++code) {
        const std::size_t length = std::strcspn(code, ",");
        const pkginfo::FindingKind *kind = pkginfo::finding_named(code, length);
        if (kind == nullptr) {
            char unknown[64];
            std::snprintf(unknown, sizeof unknown, "%.*s", static_cast<int>(length), code);
            usage_error("no finding has the code '%s'", unknown);
            return false;
        }
        ignored->codes[static_cast<std::size_t>(kind->finding)] = true;
        code += length;
        if (*code == '\0') {
            return true;
        }
    }
}

// Makes getopt_long's arrays of `options` and --help, unless they have
// it: `longs`, of room for `room` entries, the terminator included, and
// `letters`, of at least 2 * room + 2 bytes.
void getopt_arrays(const Option *options, option *longs, std::size_t room, char *letters)
{
    std::size_t count = 0;
    char *letter = letters;
    *letter++ = '+'; // operands end the options, so that a SUBSLOT of -1 is an operand
    bool has_help = false;
    const auto add = [&](const Option &known) {
        if (count + 1 < room) {
            longs[count++] = {known.name, known.argument != nullptr ? required_argument : no_argument, nullptr,
                              known.value};
        }
        if (known.letter != '\0') {
            *letter++ = known.letter;
            if (known.argument != nullptr) {
                *letter++ = ':';
            }
        }
        has_help = has_help || known.value == kHelpOption.value;
    };
    for (const Option *known = options; known->name != nullptr; ++known) {
        add(*known);
    }
    if (!has_help) {
        add(kHelpOption);
    }
    longs[count] = {};
    *letter = '\0';
}

// Reads the options of `subcommand` from `args` into `request`: a usage
// error, kSuccess with optind at the first operand, or, for --help,
// kNotThere after printing its help.
Status read_options(const Subcommand &subcommand, int count, char **args, Request *request)
{
    option longs[8];
    char letters[2 * std::size(longs) + 2];
    getopt_arrays(subcommand.options, longs, std::size(longs), letters);
    optind = 0;
    for (int c; (c = getopt_long(count, args, letters, longs, nullptr)) != -1;) {
        if (c == '?' || c == ':') {
            return refused_option(args, subcommand.options);
        }
        if (c == 'h') {
            pkginfo::put_subcommand_help(subcommand, kHelpOption);
            return pkginfo::kNotThere;
        }
        if (c == kWerrorOption) {
            request->werror = true;
            continue;
        }
        if (c == kIgnoreOption) {
            if (!ignore_codes(optarg, &request->ignored)) {
                return pkginfo::kFailure;
            }
            continue;
        }
        // -f, --format and --showformat take the caller's format.
        const Format chosen = c == 'f' ? Format::custom : static_cast<Format>(c - kFormOption);
        if (request->format != Format::people && request->format != chosen) {
            return usage_error(request->format == Format::custom || chosen == Format::custom
                                   ? "--format excludes --shell and --json"
                                   : "--shell and --json exclude each other");
        }
        request->format = chosen;
        request->custom = chosen == Format::custom ? optarg : request->custom;
    }
    if (request->custom != nullptr) {
        char fault[4096];
        const char *detail = "";
        if (const char *why = pkginfo::format_fault(request->custom, fault, sizeof fault, &detail)) {
            return usage_error(why, fault, detail);
        }
    }
    const bool after_double_dash = optind > 1 && std::strcmp(args[optind - 1], "--") == 0;
    for (int i = optind; i < count && !after_double_dash; ++i) {
        if (std::strncmp(args[i], "--", 2) == 0) {
            return usage_error("options go before the operands, and '%s' comes after one", args[i]);
        }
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
    Status status = pkginfo::kSuccess;
    if (subcommand->operands == Operands::three_words) {
        // Every word is an operand, as dpkg takes "1 lt --1"; help is asked
        // for alone.
        if (count == 2 && (std::strcmp(args[1], "--help") == 0 || std::strcmp(args[1], "-h") == 0)) {
            pkginfo::put_subcommand_help(*subcommand, kHelpOption);
            return pkginfo::kSuccess;
        }
        optind = 1;
    } else {
        status = read_options(*subcommand, count, args, &request);
        if (status == pkginfo::kNotThere) {
            return pkginfo::kSuccess; // the help was asked for
        }
    }
    if (status == pkginfo::kSuccess) {
        status = pkginfo::read_operands(subcommand->operands, args + optind, count - optind, &request);
    }
    return status == pkginfo::kSuccess ? subcommand->run(request) : status;
}

// Whether loading the locale named by LC_ALL, LC_CTYPE or LANG can change
// what is printed.  It can on a terminal, where escaping depends on the
// codeset, and in a locale whose codeset is not UTF-8, whose whitespace
// trims values.  In a UTF-8 locale, as in C, only the six ASCII spaces are
// whitespace, so the C locale prints the same.  Loading a locale costs
// much of a start, which scripts pay in loops; a message loads it anyway.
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
        pkginfo::complain("write error: %s", nullptr, std::strerror(pkginfo::standard_output_error()));
        return pkginfo::kFailure;
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    if (locale_changes_output()) {
        pkginfo::load_locale();
    }
    pkginfo::open_standard_output();
    opterr = 0;
    option longs[4];
    char letters[2 * std::size(longs) + 2];
    getopt_arrays(kCommandOptions, longs, std::size(longs), letters);
    for (int c; (c = getopt_long(argc, argv, letters, longs, nullptr)) != -1;) {
        switch (c) {
        case 'h':
            pkginfo::put_command_help(kSubcommands, std::size(kSubcommands));
            return finish(pkginfo::kSuccess);
        case kVersionOption:
            std::printf("pkginfo %s\n", PKG_UTILS_VERSION_STRING);
            return finish(pkginfo::kSuccess);
        default:
            return refused_option(argv, kCommandOptions);
        }
    }
    if (optind >= argc) {
        return usage_error("no subcommand");
    }
    return finish(run(argc - optind, argv + optind));
}
