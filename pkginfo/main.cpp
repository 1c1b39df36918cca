// pkginfo: the library's operations from a shell.
#include "check.h"
#include "custom_format.h"
#include "entries.h"
#include "findings.h"
#include "help.h"
#include "messages.h"
#include "operands.h"
#include "options.h"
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
#include <initializer_list>
#include <iterator>
#include <unistd.h>

namespace {

using pkginfo::Format;
using pkginfo::Operands;
using pkginfo::Option;
using pkginfo::OptionKind;
using pkginfo::quoted;
using pkginfo::Request;
using pkginfo::Status;
using pkginfo::Subcommand;
using pkginfo::usage_error;

// The options of the subcommands that print entries, each choosing a form
// of output other than the one for people.
constexpr Option kFormatOptions[] = {
    {"shell", '\0', nullptr, OptionKind::form, Format::shell, "as shell assignments, which eval turns into variables"},
    {"json", '\0', nullptr, OptionKind::form, Format::json, "as JSON, an object a package"},
    {"format", 'f', "FORMAT", OptionKind::form, Format::custom,
     "as FORMAT, which is read as dpkg-query reads its --showformat"},
    {"showformat", '\0', "FORMAT", OptionKind::form, Format::custom, nullptr},
    {},
};
// check's: the form of its findings, and how strict it is.
constexpr Option kCheckOptions[] = {
    {"json", '\0', nullptr, OptionKind::form, Format::json, "as JSON, an object a finding"},
    {"werror", '\0', nullptr, OptionKind::werror, Format::people,
     "prints and counts every warning as an error, for a strict build"},
    {"ignore", 'e', "CODES", OptionKind::ignore, Format::people,
     "passes over the findings of CODES: neither printed nor counted"},
    {},
};
// Holds just the empty row that ends a table. OptionSet and fits_a_set walk two lists, each up to
// a null name, so this stands in wherever one of the two has nothing to add.
constexpr Option kNoOptions[] = {{}};
// Kept as one row because the command and its subcommands both take it, so DIR can come before the
// subcommand's name or after it.
constexpr Option kRoot = {"root",         '\0',
                          "DIR",          OptionKind::root,
                          Format::people, "finds the tree and the boot packages' file below DIR, as dpkg --root does"};
constexpr Option kHelp = {"help", 'h', nullptr, OptionKind::help, Format::people, "prints this help"};
// Every subcommand's that reads options, after its own: where the tree
// lies, and the help.  compare-versions takes every word for an operand
// and has its help alone.
constexpr Option kCommonOptions[] = {kRoot, kHelp, {}};
// Serves the help text alone: run reads compare-versions' words without an OptionSet.
constexpr Option kHelpOnly[] = {kHelp, {}};
// The command's own.
constexpr Option kCommandOptions[] = {
    kRoot, kHelp, {"version", '\0', nullptr, OptionKind::version, Format::people, "prints the version"}, {}};

// The line feed parts two alternative operand lists, which read_operands tells apart by count: one
// word is FILE, four are an identity.
constexpr char kIdentityForms[] = "FILE\nTYPE SLOT SUBSLOT PACKAGE";
constexpr char kEntryStatuses[] =
    "0 success, 1 the file or the entry is not there, 2 a usage error or any other failure.";

// The name, version and card-types rows share run_entry and differ in the kEntryKinds row they
// point at, so reordering that table would make them print each other's entry. The operand text is
// for the help alone; the Operands value is what read_operands obeys, and the two must be kept in
// step by hand.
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

// OptionSet's constructor stops copying at kMostOptions without a word, so a table too long has to
// fail the build here. For show, 4 rows of its own and 2 common ones make 6 of the 8 allowed;
// three more would be refused, as would a row reusing the letter h.
constexpr bool every_table_fits()
{
    // A loop, as std::all_of is constexpr only from C++20.
    for (const Subcommand &subcommand : kSubcommands) {
        // cppcheck-suppress useStlAlgorithm
        if (!pkginfo::fits_a_set(subcommand.options, kCommonOptions)) {
            return false;
        }
    }
    return pkginfo::fits_a_set(kCommandOptions, kNoOptions);
}
static_assert(every_table_fits(), "every set of options fits an OptionSet, no letter given twice");

// The row of the subcommand named `name`, or null.
const Subcommand *subcommand_named(const char *name)
{
    // The name must match whole: unlike a long option, a subcommand can't be shortened.
    for (const Subcommand &candidate : kSubcommands) {
        if (std::strcmp(name, candidate.name) == 0) {
            return &candidate;
        }
    }
    return nullptr;
}

// Whether `word` spells --help, as getopt_long would take it: -h, or
// --help or a start of it.
bool spells_help(const char *word)
{
    const std::size_t length = std::strlen(word);
    // For "--he" the length is 4, and the 2 bytes after the dashes match the start of "help". A
    // bare "--" fails the length test, so it remains the mark that run skips before the operands.
    return std::strcmp(word, "-h") == 0 ||
           (length > 2 && std::strncmp(word, "--", 2) == 0 && std::strncmp(kHelp.name, word + 2, length - 2) == 0 &&
            length - 2 <= std::strlen(kHelp.name));
}

// Runs the subcommand args[0] with the words after it, below `root`.
Status run(int count, char **args, const char *root)
{
    const Subcommand *subcommand = subcommand_named(args[0]);
    if (subcommand == nullptr) {
        return usage_error({"unknown subcommand ", quoted(args[0])});
    }
    // From here usage errors suggest this subcommand's --help; the unknown name above still gets
    // the command's.
    pkginfo::point_usage_errors_at(subcommand->name);
    Request request;
    // Set before the options are read, so that a --root after the subcommand's name acts on the
    // value given before it, and before the operands, as an identity's path is placed under this
    // root.
    request.root = root;
    request.entry = subcommand->entry;
    int first_operand = 1;
    if (subcommand->operands == Operands::three_words) {
        // Every word is an operand, as dpkg takes "1 lt --1", but a leading
        // "--"; help is asked for alone.
        if (count == 2 && spells_help(args[1])) {
            pkginfo::put_subcommand_help(*subcommand, kHelpOnly);
            return pkginfo::kSuccess;
        }
        // The count includes the subcommand's name: "compare-versions -- 1 lt 2" has 5 words, and
        // starting at 2 leaves the 3 operands.
        first_operand = count > 1 && std::strcmp(args[1], "--") == 0 ? 2 : 1;
    } else {
        const pkginfo::OptionSet set(subcommand->options, kCommonOptions);
        const Option *help = nullptr;
        // This is a second getopt_long pass, over args rather than main's argv; read_options sets
        // optind to 0 first, so the scan starts afresh with the subcommand's name in the program's
        // place.
        if (const Status status = pkginfo::read_options(set, count, args, &request, &help);
            status != pkginfo::kSuccess) {
            return status;
        }
        if (help != nullptr) {
            pkginfo::put_subcommand_help(*subcommand, kCommonOptions);
            return pkginfo::kSuccess;
        }
        // Reading stops at the first operand, so in "show FILE --json" the option is still among
        // the operands and is refused here. A word such as -1 passes, as it may be a SUBSLOT.
        if (const Status status = pkginfo::refuse_options_among_operands(count, args); status != pkginfo::kSuccess) {
            return status;
        }
        first_operand = optind;
    }
    const Status status =
        pkginfo::read_operands(subcommand->operands, args + first_operand, count - first_operand, &request);
    // The handler sees only a request whose operands were read in full.
    return status == pkginfo::kSuccess ? subcommand->run(request) : status;
}

// Every result must reach stdout: a write error is a failure.
int finish(Status status)
{
    // The flush catches what is still buffered, and ferror an earlier write that failed. Either
    // one replaces the subcommand's own status.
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
    // Messages don't depend on this test, since complain loads the locale itself.
    if (pkginfo::locale_changes_output()) {
        pkginfo::load_locale();
    }
    const pkginfo::OptionSet set(kCommandOptions, kNoOptions);
    Request command;
    const Option *action = nullptr;
    // Reading ends at the subcommand's name, which leaves the options after it for run.
    if (const Status status = pkginfo::read_options(set, argc, argv, &command, &action); status != pkginfo::kSuccess) {
        return status;
    }
    if (action != nullptr && action->kind == OptionKind::help) {
        pkginfo::put_command_help(kSubcommands, std::size(kSubcommands), kRoot);
        return finish(pkginfo::kSuccess);
    }
    // Only help and version are ever stored as an action, so this one is version. Words after it
    // are not looked at.
    if (action != nullptr) {
        std::printf("pkginfo %s\n", PKG_UTILS_VERSION_STRING);
        return finish(pkginfo::kSuccess);
    }
    if (optind >= argc) {
        return usage_error({"no subcommand"});
    }
    // The shift makes the subcommand's name args[0]. Of the command's own request only the root
    // needs passing on, as no other option here fills a field.
    return finish(run(argc - optind, argv + optind, command.root));
}
