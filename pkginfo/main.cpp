// pkginfo: the library's operations from a shell.
#include "custom_format.h"
#include "entries.h"
#include "operands.h"
#include "pkg_utils.h"
#include "show.h"
#include "standard_output.h"
#include "text_output.h"
#include "tree_list.h"
#include "version_order.h"

#include <cerrno>
#include <climits>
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

// What getopt_long returns for each long option without a letter: values
// above every char, so that none is taken for a short option.
enum OptionValue { kVersionOption = 0x100, kShellOption, kJsonOption };

// An option: its long name, its letter if it has one, the name of its
// argument if it takes one, what getopt_long returns for it, and its line
// of help (null for another spelling of the option before it).
struct Option {
    const char *name;
    char letter;
    const char *argument;
    int value;
    const char *help;
};

// The options of the subcommands that print entries, each choosing a form
// of output other than the one for people.
constexpr Option kFormatOptions[] = {
    {"shell", '\0', nullptr, kShellOption, "as shell assignments, which eval turns into variables"},
    {"json", '\0', nullptr, kJsonOption, "as JSON, an object a package"},
    {"format", 'f', "FORMAT", 'f', "as FORMAT, which is read as dpkg-query reads its --showformat"},
    {"showformat", '\0', "FORMAT", 'f', nullptr},
    {},
};
constexpr Option kNoOptions[] = {{}};
// Every subcommand's, besides its own.
constexpr Option kHelpOptions[] = {{"help", 'h', nullptr, 'h', "prints this help"}, {}};
constexpr Option kHelpOption = kHelpOptions[0];
// The command's own.
constexpr Option kCommandOptions[] = {
    kHelpOption, {"version", '\0', nullptr, kVersionOption, "prints the version"}, {}};

// The words of a synopsis that help describes.
constexpr struct {
    const char *word;
    const char *help;
    const char *(*more)(); // what follows the help, made from other tables
} kWordHelp[] = {
    {"TYPE", "rp, fp, cc or unnamed, or the code 0 to 3", nullptr},
    {"SLOT", "the card number, a decimal int", nullptr},
    {"SUBSLOT", "the second card number, a decimal int; -1 for none", nullptr},
    {"PACKAGE", "the package name; names beginning rp_boot are boot packages", nullptr},
    {"FILE", "a package information file", nullptr},
    {"FORMAT", "text with ${field} or ${field;width}, and \\n, \\t, \\r; the fields:", pkginfo::field_names},
    {"V1", "a version, as dpkg orders them; V2 too", nullptr},
    {"OP", "lt le eq ne ge gt, or << <= = >= >>, as dpkg --compare-versions", nullptr},
};

// The operands a subcommand takes after its options.
enum class Operands {
    identity,         // TYPE SLOT SUBSLOT PACKAGE
    file_or_identity, // FILE, or TYPE SLOT SUBSLOT PACKAGE
    card_filter,      // [TYPE [SLOT [SUBSLOT]]]
    three_words,      // V1 OP V2, whatever they begin with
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
    // Its forms after the name and the options, a line each.
    const char *forms;
    const char *summary;
    const char *statuses;
    Operands operands;
    const Option *options;
    Status (*run)(const Request &);
    const pkginfo::EntryKind *entry; // the entry it prints, if it prints one
};

// Reports a usage error, with the word at fault if there is one; its
// status.
Status usage_error(const char *what, const char *word = "")
{
    pkginfo::complain(what, word);
    std::fputs("pkginfo: try 'pkginfo --help'\n", stderr);
    return pkginfo::kFailure;
}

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
    pkginfo::put_for_people(request.path, pkginfo::escapes_output(), stdout);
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

constexpr char kIdentityForms[] = "FILE\nTYPE SLOT SUBSLOT PACKAGE";
constexpr char kEntryStatuses[] =
    "0 success, 1 the file or the entry is not there, 2 a usage error or any other failure.";

const Subcommand kSubcommands[] = {
    {"path", "TYPE SLOT SUBSLOT PACKAGE", "prints the path of a package's file in the tree",
     "0 success, 2 a usage error or any other failure.", Operands::identity, kNoOptions, run_path, nullptr},
    {"name", kIdentityForms, "prints the entry Name of a package's file", kEntryStatuses, Operands::file_or_identity,
     kNoOptions, run_entry, &pkginfo::kEntryKinds[0]},
    {"version", kIdentityForms, "prints the entry .Version", kEntryStatuses, Operands::file_or_identity, kNoOptions,
     run_entry, &pkginfo::kEntryKinds[1]},
    {"card-types", kIdentityForms, "prints the entry .CardTypes", kEntryStatuses, Operands::file_or_identity,
     kNoOptions, run_entry, &pkginfo::kEntryKinds[2]},
    {"show", kIdentityForms, "prints the three entries, for people or as the options ask",
     "0 success, 1 the file or an entry it prints is not there, 2 a usage error or any other failure.",
     Operands::file_or_identity, kFormatOptions, run_show, nullptr},
    {"list", "[TYPE [SLOT [SUBSLOT]]]", "lists the packages of the tree, or of the card type, card or subslot",
     "0 success, 1 no such card in the tree, 2 a usage error or any other failure; a failing package is left "
     "out, the others are listed.",
     Operands::card_filter, kFormatOptions, run_list, nullptr},
    {"compare-versions", "V1 OP V2", "tells whether V1 OP V2 holds, as dpkg --compare-versions",
     "0 it holds, 1 it does not, 2 a usage error or a version dpkg refuses.", Operands::three_words, kNoOptions,
     run_compare_versions, nullptr},
};

// Writes `text` from column `column` on, its words wrapped at 79 columns
// onto lines indented to `indent`, and a line feed.
void put_wrapped(const char *text, std::size_t column, std::size_t indent)
{
    constexpr std::size_t kWidth = 79;
    for (const char *word = text; *word != '\0';) {
        const std::size_t length = std::strcspn(word, " ");
        if (column > indent && column + 1 + length > kWidth) {
            std::printf("\n%*s", static_cast<int>(indent), "");
            column = indent;
        } else if (word != text) {
            std::fputc(' ', stdout);
            ++column;
        }
        std::fwrite(word, 1, length, stdout);
        column += length;
        word += length;
        word += std::strspn(word, " ");
    }
    std::fputc('\n', stdout);
}

// Writes the options of `options` as a synopsis does, each by its letter
// if it has one: [--a | --b | -c ARG].
void put_option_synopsis(const Option *options)
{
    const char *separator = "[";
    for (const Option *option = options; option->name != nullptr; ++option) {
        if (option->help == nullptr) {
            continue;
        }
        if (option->letter != '\0') {
            std::printf("%s-%c", separator, option->letter);
        } else {
            std::printf("%s--%s", separator, option->name);
        }
        if (option->argument != nullptr) {
            std::printf(" %s", option->argument);
        }
        separator = " | ";
    }
    if (*separator != '[') {
        std::fputs("] ", stdout);
    }
}

// Writes the usage lines of `subcommand`, the first one after `first`.
void put_usage(const Subcommand &subcommand, const char *first)
{
    const char *lead = first;
    for (const char *form = subcommand.forms; *form != '\0';) {
        const std::size_t length = std::strcspn(form, "\n");
        std::printf("%s pkginfo %s ", lead, subcommand.name);
        put_option_synopsis(subcommand.options);
        std::printf("%.*s\n", static_cast<int>(length), form);
        form += length + (form[length] == '\n' ? 1 : 0);
        lead = "      ";
    }
}

// Whether `word` stands as a word of its own in `text`.
bool has_word(const char *text, const char *word)
{
    const std::size_t length = std::strlen(word);
    for (const char *at = std::strstr(text, word); at != nullptr; at = std::strstr(at + 1, word)) {
        const bool starts = at == text || std::strchr(" [\n", at[-1]) != nullptr;
        if (starts && std::strchr(" ]\n", at[length]) != nullptr) {
            return true;
        }
    }
    return false;
}

// Writes the help of the synopsis words in `forms` or in `options`.
void put_word_help(const char *forms, const Option *options)
{
    for (const auto &word : kWordHelp) {
        bool named = has_word(forms, word.word);
        for (const Option *option = options; option->name != nullptr; ++option) {
            named = named || (option->argument != nullptr && std::strcmp(option->argument, word.word) == 0);
        }
        if (named) {
            char help[256];
            std::snprintf(help, sizeof help, "%s%s%s", word.help, word.more != nullptr ? " " : "",
                          word.more != nullptr ? word.more() : "");
            std::printf("  %-9s", word.word);
            put_wrapped(help, 11, 11);
        }
    }
}

// Writes a line of help for `option`: its spellings, and `help`.
void put_option_help(const Option &option, const char *help)
{
    char spelling[64];
    std::snprintf(spelling, sizeof spelling, "%s%c%s--%s%s%s", option.letter != '\0' ? "-" : "", option.letter,
                  option.letter != '\0' ? ", " : "", option.name, option.argument != nullptr ? " " : "",
                  option.argument != nullptr ? option.argument : "");
    std::printf("  %-22s", spelling + (option.letter == '\0' ? 1 : 0));
    put_wrapped(help, 24, 24);
}

// `pkginfo SUBCOMMAND --help`: its synopsis, options and statuses.
void put_subcommand_help(const Subcommand &subcommand)
{
    put_usage(subcommand, "usage:");
    char summary[128];
    std::snprintf(summary, sizeof summary, "%c%s.", subcommand.summary[0] - 'a' + 'A', subcommand.summary + 1);
    std::fputc('\n', stdout);
    put_wrapped(summary, 0, 0);
    std::fputc('\n', stdout);
    put_word_help(subcommand.forms, subcommand.options);
    std::fputs("\nOptions:\n", stdout);
    for (const Option *option = subcommand.options; option->name != nullptr; ++option) {
        char same[64];
        std::snprintf(same, sizeof same, "the same as --%s", option->help == nullptr ? option[-1].name : "");
        put_option_help(*option, option->help != nullptr ? option->help : same);
    }
    put_option_help(kHelpOption, kHelpOption.help);
    std::fputs("\nExit status: ", stdout);
    put_wrapped(subcommand.statuses, 13, 0);
    std::fputs("See pkginfo(1).\n", stdout);
}

// `pkginfo --help`: every subcommand's synopsis and summary.
void put_command_help()
{
    const char *lead = "usage:";
    for (const Subcommand &subcommand : kSubcommands) {
        put_usage(subcommand, lead);
        lead = "      ";
    }
    std::fputs("       pkginfo SUBCOMMAND --help\n"
               "       pkginfo --help | --version\n"
               "\n"
               "Locates and reads package information files (.pkginfo) of the software\n"
               "tree under /tmp/sw.\n"
               "\n",
               stdout);
    for (const Subcommand &subcommand : kSubcommands) {
        std::printf("  %-18s", subcommand.name);
        put_wrapped(subcommand.summary, 20, 20);
    }
    std::fputc('\n', stdout);
    put_word_help("TYPE SLOT SUBSLOT PACKAGE FILE FORMAT V1 OP", kNoOptions);
    std::fputs("\nOptions go before the operands, and may be abbreviated.\n"
               "Exit status: 0 success, 1 what was asked for is not there (for\n"
               "compare-versions: the relation does not hold), 2 a usage error or any\n"
               "other failure.  See pkginfo(1).\n",
               stdout);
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
            put_subcommand_help(subcommand);
            return pkginfo::kNotThere;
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
        char fault[4096];
        const char *detail = "";
        if (const char *why = pkginfo::format_fault(request->custom, fault, sizeof fault, &detail)) {
            pkginfo::complain(why, fault, detail);
            std::fputs("pkginfo: try 'pkginfo --help'\n", stderr);
            return pkginfo::kFailure;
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
    pkginfo::PathBuffer located;
    Status status = pkginfo::kSuccess;
    if (subcommand->operands == Operands::three_words) {
        // Every word is an operand, as dpkg takes "1 lt --1"; help is asked
        // for alone.
        if (count == 2 && (std::strcmp(args[1], "--help") == 0 || std::strcmp(args[1], "-h") == 0)) {
            put_subcommand_help(*subcommand);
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
        status = read_operands(subcommand->operands, args + optind, count - optind, &request, &located);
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
            put_command_help();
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
