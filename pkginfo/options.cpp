#include "options.h"

#include "custom_format.h"
#include "findings.h"
#include "messages.h"
#include "tree.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace pkginfo {

namespace {

// What getopt_long returns for the option at `index` of a set without a
// letter: above every char, so that none is taken for a short option.
constexpr int kFirstLongValue = 0x100;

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

// Reports what getopt_long refused in `set`: an unknown or ambiguous
// option, or one given an argument it does not take or not given one it
// needs.
Status refused_option(char **args, const OptionSet &set)
{
    const char *word = args[optind - 1];
    const bool long_word = std::strncmp(word, "--", 2) == 0;
    if (optopt != 0) {
        const Option *known = set.option_of(optopt);
        // getopt_long gives the option of a letter in a group of them, or
        // of a long word, as optopt; the word tells which spelling it was.
        if (known != nullptr && (long_word ? long_option_spelled(word, set.options()).option == known
                                           : std::strchr(word, optopt) != nullptr)) {
            char spelled[32];
            if (!long_word) {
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
    if (long_option_spelled(word, set.options()).starting > 1) {
        return usage_error({"option ", quoted(word), " is ambiguous"});
    }
    return usage_error({"unknown option ", quoted(word)});
}

// Takes `option`, given `value`, into `request`, a format's text into
// `*format`, read once all are taken: kSuccess or a usage error.
Status take_option(const Option &option, const char *value, Request *request, const char **format)
{
    switch (option.kind) {
    case OptionKind::form:
        if (request->format != Format::people && request->format != option.form) {
            return usage_error({request->format == Format::custom || option.form == Format::custom
                                    ? "--format excludes --shell and --json"
                                    : "--shell and --json exclude each other"});
        }
        request->format = option.form;
        if (option.form == Format::custom) {
            *format = value;
        }
        return kSuccess;
    case OptionKind::werror:
        request->werror = true;
        return kSuccess;
    case OptionKind::ignore:
        return read_codes(value, &request->ignored);
    case OptionKind::root:
        return take_root(value, &request->root);
    case OptionKind::help:
    case OptionKind::version:
        break;
    }
    return kFailure;
}

} // namespace

OptionSet::OptionSet(const Option *own, const Option *common)
{
    char *letter = letters_;
    *letter++ = '+'; // operands end the options, so that a SUBSLOT of -1 is an operand
    for (const Option *list : {own, common}) {
        for (const Option *known = list; known->name != nullptr && count_ < kMostOptions; ++known) {
            options_[count_] = *known;
            longs_[count_] = {known->name, known->argument != nullptr ? required_argument : no_argument, nullptr,
                              value_of(options_[count_])};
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

const Option *OptionSet::option_of(int value) const
{
    for (std::size_t i = 0; i < count_; ++i) {
        if (value_of(options_[i]) == value) {
            return &options_[i];
        }
    }
    return nullptr;
}

int OptionSet::value_of(const Option &option) const
{
    return option.letter != '\0' ? static_cast<unsigned char>(option.letter)
                                 : kFirstLongValue + static_cast<int>(&option - options_);
}

Status read_options(const OptionSet &set, int count, char **args, Request *request, const Option **action)
{
    *action = nullptr;
    const char *format = nullptr;
    optind = 0;
    opterr = 0;
    for (int c; (c = getopt_long(count, args, set.letters(), set.longs(), nullptr)) != -1;) {
        const Option *option = c == '?' || c == ':' ? nullptr : set.option_of(c);
        if (option == nullptr) {
            return refused_option(args, set);
        }
        if (option->kind == OptionKind::help || option->kind == OptionKind::version) {
            *action = option;
            return kSuccess;
        }
        if (const Status status = take_option(*option, optarg, request, &format); status != kSuccess) {
            return status;
        }
    }
    if (format != nullptr) {
        char fault[4096];
        const char *detail = "";
        if (const char *why = read_custom_format(format, &request->custom, fault, sizeof fault, &detail)) {
            if (*fault == '\0') {
                return usage_error({why});
            }
            return usage_error(
                {why, ": ", quoted(fault), *detail != '\0' ? " (" : "", detail, *detail != '\0' ? ")" : ""});
        }
    }
    return kSuccess;
}

Status refuse_options_among_operands(int count, char **args)
{
    const bool after_double_dash = optind > 1 && std::strcmp(args[optind - 1], "--") == 0;
    for (int i = optind; i < count && !after_double_dash; ++i) {
        if (std::strncmp(args[i], "--", 2) == 0) {
            return usage_error({"options go before the operands, and ", quoted(args[i]), " comes after one"});
        }
    }
    return kSuccess;
}

} // namespace pkginfo
