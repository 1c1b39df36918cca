/*
 * Writes help pages to standard output in page order, from the rows of Subcommand and Option
 * tables. put_usage, put_word_help and put_option_help serve both pages, and running text goes to
 * put_wrapped, which must be told how many columns its caller has already written on the line. An
 * array of options ends at a row whose name is null. A row whose help is null is another spelling
 * of the row before it: the synopsis leaves it out, and no array may begin with one.
 */
#include "help.h"

#include "custom_format.h"
#include "tree.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace pkginfo {

namespace {

// The card types, for TYPE.
const char *card_types()
{
    return card_types_named(" or ", ", or the code ");
}

// The words of a synopsis that help describes.
constexpr struct {
    const char *word;
    // Empty where `more` gives the whole text, as for TYPE; put_word_help then puts no space
    // between the two.
    const char *help;
    const char *(*more)(); // what follows the help, made from other tables
} kWordHelp[] = {
    {"TYPE", "", card_types},
    {"SLOT", "the card number, a decimal int", nullptr},
    {"SUBSLOT", "the second card number, a decimal int; -1 for none", nullptr},
    {"PACKAGE", "the package name; names beginning rp_boot are boot packages", nullptr},
    {"FILE", "a package information file", nullptr},
    {"CODES", "finding codes, as below, separated by commas", nullptr},
    {"FORMAT", "text with ${field} or ${field;width}, and \\n, \\t, \\r; the fields:", field_names},
    {"V1", "a version, as dpkg orders them; V2 too", nullptr},
    {"OP",
     "lt le eq ne ge gt, lt-nl le-nl ge-nl gt-nl (no version sorts last), or << <= = >= >>, as dpkg --compare-versions",
     nullptr},
};

// Writes `text` from column `column` on, its words wrapped at 79 columns
// onto lines indented to `indent`, and a line feed.
void put_wrapped(const char *text, std::size_t column, std::size_t indent)
{
    constexpr std::size_t kWidth = 79;
    for (const char *word = text; *word != '\0';) {
        const std::size_t length = std::strcspn(word, " ");
        // The 1 is for the space: at column 70 a word of 8 bytes ends at 79 and stays, one of 9
        // moves down. At `indent` itself nothing breaks, so a word wider than the line is written
        // whole, with no blank line before it.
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

// Writes an option as a synopsis does: by its letter if it has one.
void put_spelling(const Option &option)
{
    if (option.letter != '\0') {
        std::printf("-%c", option.letter);
    } else {
        std::printf("--%s", option.name);
    }
    if (option.argument != nullptr) {
        std::printf(" %s", option.argument);
    }
}

// Writes the options of `options` as a synopsis does: those that choose a
// form as alternatives, [--a | --b | -c ARG], each other one on its own.
void put_option_synopsis(const Option *options)
{
    // Becomes " | " once a form is written, so a separator that still begins with "[" after the
    // loop means that no bracket was opened and none is to be closed.
    const char *separator = "[";
    for (const Option *option = options; option->name != nullptr; ++option) {
        if (option->help != nullptr && option->kind == OptionKind::form) {
            std::fputs(separator, stdout);
            put_spelling(*option);
            separator = " | ";
        }
    }
    if (*separator != '[') {
        std::fputs("] ", stdout);
    }
    for (const Option *option = options; option->name != nullptr; ++option) {
        if (option->help != nullptr && option->kind != OptionKind::form) {
            std::fputc('[', stdout);
            put_spelling(*option);
            std::fputs("] ", stdout);
        }
    }
}

// Writes the usage lines of `subcommand`, the first one after `first`.
void put_usage(const Subcommand &subcommand, const char *first)
{
    const char *lead = first;
    // Each line of `forms` gives one usage line, with the options repeated on it; an empty `forms`
    // gives none.
    for (const char *form = subcommand.forms; *form != '\0';) {
        const std::size_t length = std::strcspn(form, "\n");
        std::printf("%s pkginfo %s ", lead, subcommand.name);
        put_option_synopsis(subcommand.options);
        std::printf("%.*s\n", static_cast<int>(length), form);
        form += length + (form[length] == '\n' ? 1 : 0);
        // As wide as "usage:", so that the later lines stand under the first.
        lead = "      ";
    }
}

// Whether `word` stands as a word of its own in `text`.
bool has_word(const char *text, const char *word)
{
    const std::size_t length = std::strlen(word);
    for (const char *at = std::strstr(text, word); at != nullptr; at = std::strstr(at + 1, word)) {
        // Keeps SLOT from being found inside SUBSLOT, where a "B" comes before it; the search then
        // goes on from the next byte.
        const bool starts = at == text || std::strchr(" [\n", at[-1]) != nullptr;
        // strchr finds the terminating NUL too, so a word that ends `text` counts; the "." admits
        // an operand that may be repeated, as in "FILE...".
        if (starts && std::strchr(" .]\n", at[length]) != nullptr) {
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
            // An option's argument has to be the word exactly, where `forms` is searched for it
            // among others.
            named = named || (option->argument != nullptr && std::strcmp(option->argument, word.word) == 0);
        }
        if (named) {
            char help[256];
            // Text past 255 bytes is cut here, so a longer list from `more` needs a larger buffer.
            std::snprintf(help, sizeof help, "%s%s%s", word.help, word.more != nullptr && *word.help != '\0' ? " " : "",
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
    // Without a letter, %c has written a NUL as the first byte, which would end the string at
    // once; the spelling then begins one byte on.
    std::printf("  %-22s", spelling + (option.letter == '\0' ? 1 : 0));
    put_wrapped(help, 24, 24);
}

} // namespace

void put_subcommand_help(const Subcommand &subcommand, const Option *common)
{
    put_usage(subcommand, "usage:");
    char summary[128];
    // The sum makes a capital only of a lower-case ASCII letter, 'c' - 'a' + 'A' being 'C', so a
    // summary must begin with one. 126 bytes is the longest summary that keeps its full stop.
    std::snprintf(summary, sizeof summary, "%c%s.", subcommand.summary[0] - 'a' + 'A', subcommand.summary + 1);
    std::fputc('\n', stdout);
    put_wrapped(summary, 0, 0);
    std::fputc('\n', stdout);
    put_word_help(subcommand.forms, subcommand.options);
    std::fputs("\nOptions:\n", stdout);
    for (const Option *list : {subcommand.options, common}) {
        for (const Option *option = list; option->name != nullptr; ++option) {
            char same[64];
            // Names the row directly before, so of two such rows together the second would name
            // the first.
            std::snprintf(same, sizeof same, "the same as --%s", option->help == nullptr ? option[-1].name : "");
            put_option_help(*option, option->help != nullptr ? option->help : same);
        }
    }
    std::fputs("\nExit status: ", stdout);
    // 13 is the width of "Exit status: "; later lines begin at the margin.
    put_wrapped(subcommand.statuses, 13, 0);
    if (subcommand.more_help != nullptr) {
        subcommand.more_help();
    }
    std::fputs("See pkginfo(1).\n", stdout);
}

void put_command_help(const Subcommand *subcommands, std::size_t count, const Option &root)
{
    const char *lead = "usage:";
    for (std::size_t i = 0; i < count; ++i) {
        put_usage(subcommands[i], lead);
        lead = "      ";
    }
    std::printf("       pkginfo --%s %s SUBCOMMAND ...\n", root.name, root.argument);
    std::fputs("       pkginfo SUBCOMMAND --help\n"
               "       pkginfo --help | --version\n"
               "\n"
               "Locates and reads package information files (.pkginfo) of the software\n"
               "tree under /tmp/sw.\n"
               "\n",
               stdout);
    for (std::size_t i = 0; i < count; ++i) {
        std::printf("  %-18s", subcommands[i].name);
        put_wrapped(subcommands[i].summary, 20, 20);
    }
    std::fputc('\n', stdout);
    const Option no_options[] = {{}};
    // A word new to kWordHelp has to be added here to be shown on this page. CODES is not among
    // them: its help says "as below", and no list of codes follows here.
    put_word_help("TYPE SLOT SUBSLOT PACKAGE FILE FORMAT V1 OP", no_options);
    std::fputc('\n', stdout);
    put_option_help(root, root.help);
    std::fputs("\nOptions go before the operands, and may be abbreviated; --root also goes\n"
               "among a subcommand's.\n"
               "\nExit status, as each subcommand's help gives it:\n",
               stdout);
    // A row a set of statuses, with every subcommand that has it.
    for (std::size_t i = 0; i < count; ++i) {
        // True where an earlier subcommand has the same statuses, compared as text: its row has
        // already named this one.
        bool given = false;
        for (std::size_t j = 0; j < i && !given; ++j) {
            given = std::strcmp(subcommands[j].statuses, subcommands[i].statuses) == 0;
        }
        if (given) {
            continue;
        }
        std::size_t column = 0;
        for (std::size_t j = i; j < count; ++j) {
            if (std::strcmp(subcommands[j].statuses, subcommands[i].statuses) == 0) {
                // printf's count keeps the column: "  ab" is 4 and ", cde" 5 more, so after the ":
                // " the statuses begin at 11. A column of 0 also marks the row's first name.
                column += static_cast<std::size_t>(std::printf("%s%s", column == 0 ? "  " : ", ", subcommands[j].name));
            }
        }
        std::fputs(": ", stdout);
        put_wrapped(subcommands[i].statuses, column + 2, 4);
    }
    std::fputs("See pkginfo(1).\n", stdout);
}

} // namespace pkginfo
