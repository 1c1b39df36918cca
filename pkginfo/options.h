// The command's options as getopt_long reads them: a subcommand's own and
// the common ones in one set, each row known by what getopt_long returns
// for it, and taken into a request by what the row does.
#ifndef PKGINFO_OPTIONS_H
#define PKGINFO_OPTIONS_H

#include "status.h"
#include "subcommand.h"

#include <cstddef>
#include <getopt.h>

namespace pkginfo {

// The most options a set holds: getopt_long's arrays are this large.
constexpr std::size_t kMostOptions = 8;

// The options in `options`, up to the empty one that ends them.
constexpr std::size_t count_of(const Option *options)
{
    std::size_t count = 0;
    while (options[count].name != nullptr) {
        ++count;
    }
    return count;
}

// Whether the options of `own` and `common` fit a set and no two of them
// have the same letter.
constexpr bool fits_a_set(const Option *own, const Option *common)
{
    if (count_of(own) + count_of(common) > kMostOptions) {
        return false;
    }
    const Option *lists[] = {own, common};
    for (const Option *list : lists) {
        for (const Option *a = list; a->name != nullptr; ++a) {
            for (const Option *other : lists) {
                for (const Option *b = other; b->name != nullptr; ++b) {
                    if (a != b && a->letter != '\0' && a->letter == b->letter) {
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

// The options a run reads, in one list, and getopt_long's arrays of them.
// getopt_long returns an option's letter for it, however it is spelled,
// and for one without a letter a value above every char.
class OptionSet {
  public:
    // `own`, then `common`, both ended by an empty option.
    OptionSet(const Option *own, const Option *common);

    const Option *options() const { return options_; }
    // The row for which getopt_long returns `value`, or null.
    const Option *option_of(int value) const;
    // What getopt_long returns for `option`, a row of this set.
    int value_of(const Option &option) const;

    const option *longs() const { return longs_; }
    const char *letters() const { return letters_; }

  private:
    Option options_[kMostOptions + 1] = {};
    option longs_[kMostOptions + 1] = {};
    char letters_[2 * kMostOptions + 2] = "";
    std::size_t count_ = 0;
};

// Reads the options of `set` from the `count` words of `args` (its first
// the command's or the subcommand's name) into `request`: a usage error,
// or kSuccess with optind at the first operand.  An option that asks for
// something else to be done, help or the version, ends the reading and
// goes to `*action`, else null.
Status read_options(const OptionSet &set, int count, char **args, Request *request, const Option **action);

// After read_options: a usage error where a word among the operands, from
// optind on, is a long option, unless "--" ended the options.
Status refuse_options_among_operands(int count, char **args);

} // namespace pkginfo

#endif
