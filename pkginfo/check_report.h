// check's findings as they are written: a line each in the form editors
// and CI read, FILE:LINE: severity: text [code], or a JSON object each;
// and the words of a finding, composed with what comes from a file quoted.
#ifndef PKGINFO_CHECK_REPORT_H
#define PKGINFO_CHECK_REPORT_H

#include "findings.h"
#include "output_forms.h"

#include <cstddef>
#include <cstdio>

namespace pkginfo {

class Report {
  public:
    Report(Format format, bool werror, const Ignored &ignored);

    // A finding about `path`, at `line` (0 where none applies: a file that
    // cannot be read, a place in the tree).
    void add(const char *path, std::size_t line, Finding finding, const char *text);

    // Whether the check fails: an error was written (with --werror, any
    // finding).
    bool failed() const { return errors_ > 0; }

    // The count of findings in `files` files, to stderr, where there were
    // findings in more than one file.
    void summary(std::size_t files) const;

  private:
    bool json_;
    bool werror_;
    const Ignored &ignored_;
    const bool escape_;
    std::size_t errors_ = 0;
    std::size_t warnings_ = 0;
};

// A finding's text, composed in a buffer of its own, what comes from a
// file quoted as the command's messages quote it.
class Text {
  public:
    Text();
    Text(const Text &) = delete;
    Text &operator=(const Text &) = delete;
    ~Text();

    Text &words(const char *words);
    // Bytes from a file, quoted; a NUL among them ends them.
    Text &quoted(const char *bytes, std::size_t length);
    Text &number(std::size_t number);
    const char *text();

  private:
    // A line's examined bytes, and then some, are quoted whole.
    static constexpr std::size_t kQuotedLimit = 512;
    char buffer_[4 * kQuotedLimit + 256] = "";
    std::FILE *out_;
};

} // namespace pkginfo

#endif
