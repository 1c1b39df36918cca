// pkginfo: the library's operations from a shell.
#include "check.h"
#include "custom_format.h"
#include "entries.h"
#include "findings.h"
#include "help.h"
#include "messages.h"
#include "operands.h"
#include "output_forms.h"
#include "pkg_utils.h"
#include "quoting.h"
#include "show.h"
#include "standard_output.h"
#include "status.h"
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
using pkginfo::quoted;
using pkginfo::Request;
using pkginfo::Status;
using pkginfo::Subcommand;
using pkginfo::usage_error;

// What getopt_long returns for each long option without a letter: values
// above every char, so that none is taken for a short option.
enum OptionValue { kVersionValue = 0x100, kWerrorValue, kIgnoreValue, kRootValue, kFormValue };

// What getopt_long returns for the option of the form `format`.
constexpr int form_option(Format format)
{
    return kFormValue + static_cast<int>(format);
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
    {"werror", '\0', nullptr, kWerrorValue, "prints and counts every warning as an error, for a strict build", false},
    {"ignore", 'e', "CODES", kIgnoreValue, "passes over the findings of CODES: neither printed nor counted", false},
    {},
};
constexpr Option kNoOptions[] = {{}};
constexpr Option kRoot = {
    "root", '\0', "DIR", kRootValue, "finds the tree and the boot packages' file below DIR, as dpkg --root does",
    false};
constexpr Option kHelp = {"help", 'h', nullptr, 'h', "prints this help", false};
static_assert(kHelp.value == 'h', "help.cpp names --help by its letter");
// Every subcommand's that reads options, after its own: where the tree
// lies, and the help.  compare-versions takes every word for an operand
// and has its help alone.
constexpr Option kCommonOptions[] = {kRoot, kHelp, {}};
constexpr Option kHelpOnly[] = {kHelp, {}};
// The command's own.
constexpr Option kCommandOptions[] = {
    kRoot, kHelp, {"version", '\0', nullptr, kVersionValue, "prints the version", false}, {}};

constexpr char kIdentityForms[] = "FILE\nTYPE SLOT SUBSLOT PACKAGE";
constexpr char kEntryStatuses[] =
    "0 success, 1 the file or the entry is not there, 2 a usage error or any other failure.";

constexpr Subcommand kSubcommands[] = {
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

// The options in `options`, up to the empty one that ends them.
constexpr std::size_t count_of(const Option *options)
{
    std::size_t count = 0;
    while (options[count].name != nullptr) {
        ++count;
    }
    return count;
}

// The most options a subcommand reads, its own and the common ones, or the
// command: getopt_long's arrays are this large.
constexpr std::size_t kMostOptions = 8;

constexpr bool every_table_fits()
{
    // A loop, as std::any_of is constexpr only from C++20.
    for (const Subcommand &subcommand : kSubcommands) {
        // cppcheck-suppress useStlAlgorithm
        if (count_of(subcommand.options) + count_of(kCommonOptions) > kMostOptions) {
            return false;
        }
    }
    return count_of(kCommandOptions) <= kMostOptions;
}
static_assert(every_table_fits(), "kMostOptions holds every subcommand's options and the command's");

// The options a run reads, in one list, and getopt_long's arrays of them.
class OptionSet {
  public:
    // `own`, then `common`, both ended by an empty option.
    OptionSet(const Option *own, const Option *common)
    {
        char *letter = letters_;
        *letter++ = '+'; // operands end the options, so that a SUBSLOT of -1 is an operand
        for (const Option *list : {own, common}) {
            for (const Option *known = list; known->name != nullptr && count_ < kMostOptions; ++known) {
                options_[count_] = *known;
                longs_[count_] = {known->name, known->argument != nullptr ? required_argument : no_argument, nullptr,
                                  known->value};
                ++count_;
                if (known->letter != '\0') {
                    *letter++ = known->letter;
                    if (known->argument != nullptr) {
                        *letter++ = ':';
                    }
                }
            }
        }
        options_[count_] = {};
        longs_[count_] = {};
        *letter = '\0';
    }

    const Option *options() const { return options_; }
    const option *longs() const { return longs_; }
    const char *letters() const { return letters_; }

  private:
    Option options_[kMostOptions + 1] = {};
    option longs_[kMostOptions + 1] = {};
    char letters_[2 * kMostOptions + 2] = "";
    std::size_t count_ = 0;
};

// The options of `options` whose long name begins with that of the word
// --name or --name=value: how many, and the one it spells, exactly or
// as the only one it begins, or null.
struct Spelled {
    int starting;
    const Option *option;
};

Spelled long_option_spelled(const char *word, const Option *options)
{
    const char *name = word + 2;
    const std::size_t length = std::strcspn(name, "=");
    Spelled spelled = {0, nullptr};
    const Option *last = nullptr;
    for (const Option *known = options; known->name != nullptr; ++known) {
        if (std::strncmp(known->name, name, length) == 0) {
            if (known->name[length] == '\0') {
                spelled.option = known;
            }
            last = known;
            ++spelled.starting;
        }
    }
    if (spelled.option == nullptr && spelled.starting == 1) {
        spelled.option = last;
    }
    return spelled;
}

// The option of `options` that a word of the command line spells: a
// letter (-f), or a long name or the start of one only (--form=x); null
// for none or for several.
const Option *option_spelled(const char *word, const Option *options)
{
    if (std::strncmp(word, "--", 2) == 0) {
        return long_option_spelled(word, options).option;
    }
    for (const Option *known = options; known->name != nullptr; ++known) {
        if (known->letter == word[1]) {
            return known;
        }
    }
    return nullptr;
}

// Reports what getopt_long refused in `options`: an unknown or ambiguous
// option, or one given an argument it does not take or not given one it
// needs.
Status refused_option(char **args, const Option *options)
{
    const char *word = args[optind - 1];
    if (optopt != 0) {
        const Option *known = option_spelled(word, options);
        if (known != nullptr && known->value == optopt) {
            char spelled[32];
            if (std::strncmp(word, "--", 2) != 0) {
                std::snprintf(spelled, sizeof spelled, "-%c", known->letter);
            } else {
                std::snprintf(spelled, sizeof spelled, "--%s", known->name);
            }
            return usage_error(
                {"option ", quoted(spelled), known->argument != nullptr ? " needs an argument" : " takes no argument"});
        }
        const char letter[] = {'-', static_cast<char>(optopt), '\0'};
        return usage_error({"unknown option ", quoted(letter)});
    }
    if (long_option_spelled(word, options).starting > 1) {
        return usage_error({"option ", quoted(word), " is ambiguous"});
    }
    return usage_error({"unknown option ", quoted(word)});
}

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
            usage_error({"no finding has the code ", quoted(unknown)});
            return false;
        }
        ignored->codes[static_cast<std::size_t>(kind->finding)] = true;
        code += length;
        if (*code == '\0') {
            return true;
        }
    }
}

// Takes the option `c`, of the value `value`, into `request`: kSuccess or a
// usage error.
Status take_option(int c, const char *value, Request *request)
{
    switch (c) {
    case kWerrorValue:
        request->werror = true;
        return pkginfo::kSuccess;
    case kIgnoreValue:
        return ignore_codes(value, &request->ignored) ? pkginfo::kSuccess : pkginfo::kFailure;
    case kRootValue:
        return pkginfo::take_root(value, &request->root);
    default:
        break;
    }
    // -f, --format and --showformat take the caller's format.
    const Format chosen = c == 'f' ? Format::custom : static_cast<Format>(c - kFormValue);
    if (request->format != Format::people && request->format != chosen) {
        return usage_error({request->format == Format::custom || chosen == Format::custom
                                ? "--format excludes --shell and --json"
                                : "--shell and --json exclude each other"});
    }
    request->format = chosen;
    request->custom = chosen == Format::custom ? value : request->custom;
    return pkginfo::kSuccess;
}

// Reads the options of `subcommand` from `args` into `request`: a usage
// error, kSuccess with optind at the first operand, or, for --help,
// kNotThere after printing its help.
Status read_options(const Subcommand &subcommand, int count, char **args, Request *request)
{
    const OptionSet set(subcommand.options, kCommonOptions);
    optind = 0;
    for (int c; (c = getopt_long(count, args, set.letters(), set.longs(), nullptr)) != -1;) {
        if (c == '?' || c == ':') {
            return refused_option(args, set.options());
        }
        if (c == kHelp.value) {
            pkginfo::put_subcommand_help(subcommand, kCommonOptions);
            return pkginfo::kNotThere;
        }
        if (const Status status = take_option(c, optarg, request); status != pkginfo::kSuccess) {
            return status;
        }
    }
    if (request->custom != nullptr) {
        char fault[4096];
        const char *detail = "";
        if (const char *why = pkginfo::format_fault(request->custom, fault, sizeof fault, &detail)) {
            return usage_error(
                {why, ": ", quoted(fault), *detail != '\0' ? " (" : "", detail, *detail != '\0' ? ")" : ""});
        }
    }
    const bool after_double_dash = optind > 1 && std::strcmp(args[optind - 1], "--") == 0;
    for (int i = optind; i < count && !after_double_dash; ++i) {
        if (std::strncmp(args[i], "--", 2) == 0) {
            return usage_error({"options go before the operands, and ", quoted(args[i]), " comes after one"});
        }
    }
    return pkginfo::kSuccess;
}

// The row of the subcommand named `name`, or null.
const Subcommand *subcommand_named(const char *name)
{
    for (const Subcommand &candidate : kSubcommands) {
        if (std::strcmp(name, candidate.name) == 0) {
            return &candidate;
        }
    }
    return nullptr;
}

// Runs the subcommand args[0] with the words after it, below `root`.
Status run(int count, char **args, const char *root)
{
    const Subcommand *subcommand = subcommand_named(args[0]);
    if (subcommand == nullptr) {
        return usage_error({"unknown subcommand ", quoted(args[0])});
    }
    pkginfo::point_usage_errors_at(subcommand->name);
    Request request;
    request.root = root;
    request.entry = subcommand->entry;
    int first_operand = 1;
    if (subcommand->operands == Operands::three_words) {
        // Every word is an operand, as dpkg takes "1 lt --1", but a leading
        // "--"; help is asked for alone.
        if (count == 2 && (std::strcmp(args[1], "--help") == 0 || std::strcmp(args[1], "-h") == 0)) {
            pkginfo::put_subcommand_help(*subcommand, kHelpOnly);
            return pkginfo::kSuccess;
        }
        first_operand = count > 1 && std::strcmp(args[1], "--") == 0 ? 2 : 1;
    } else {
        const Status status = read_options(*subcommand, count, args, &request);
        if (status != pkginfo::kSuccess) {
            return status == pkginfo::kNotThere ? pkginfo::kSuccess : status; // kNotThere: the help was asked for
        }
        first_operand = optind;
    }
    const Status status =
        pkginfo::read_operands(subcommand->operands, args + first_operand, count - first_operand, &request);
    return status == pkginfo::kSuccess ? subcommand->run(request) : status;
}

// Whether loading the locale named by LC_ALL, LC_CTYPE or LANG can change
// what is printed.  It can in a locale whose codeset is not UTF-8, whose
// whitespace trims values, and on a terminal, where escaping depends on
// the codeset.  In a UTF-8 locale, as in C, only the six ASCII spaces are
// whitespace, so the C locale prints the same elsewhere.  Loading a locale
// costs much of a start, which scripts pay in loops; a message loads it
// anyway.
bool locale_changes_output()
{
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
    const bool utf8 =
        codeset != nullptr && (strncasecmp(codeset, ".UTF-8", 6) == 0 || strncasecmp(codeset, ".utf8", 5) == 0);
    return !utf8 || pkginfo::output_is_terminal();
}

// Every result must reach stdout: a write error is a failure.
int finish(Status status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        pkginfo::complain({"write error: ", std::strerror(pkginfo::standard_output_error())});
        return pkginfo::kFailure;
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    pkginfo::open_standard_output();
    if (locale_changes_output()) {
        pkginfo::load_locale();
    }
    opterr = 0;
    const OptionSet set(kCommandOptions, kNoOptions);
    const char *root = "";
    for (int c; (c = getopt_long(argc, argv, set.letters(), set.longs(), nullptr)) != -1;) {
        if (c == kHelp.value) {
            pkginfo::put_command_help(kSubcommands, std::size(kSubcommands), kRoot);
            return finish(pkginfo::kSuccess);
        }
        if (c == kVersionValue) {
            std::printf("pkginfo %s\n", PKG_UTILS_VERSION_STRING);
            return finish(pkginfo::kSuccess);
        }
        if (c != kRootValue) {
            return refused_option(argv, set.options());
        }
        if (pkginfo::take_root(optarg, &root) != pkginfo::kSuccess) {
            return pkginfo::kFailure;
        }
    }
    if (optind >= argc) {
        return usage_error({"no subcommand"});
    }
    return finish(run(argc - optind, argv + optind, root));
}
