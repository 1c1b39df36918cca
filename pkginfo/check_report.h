// check's findings as they are written: a line each in the form editors
// and CI read, FILE:LINE:COLUMN: severity: text [code], or a JSON object
// each; a finding's text is made of the parts a message is made of.
#ifndef PKGINFO_CHECK_REPORT_H
#define PKGINFO_CHECK_REPORT_H

#include "findings.h"
#include "messages.h"
#include "output_forms.h"

#include <cstddef>
#include <initializer_list>

namespace pkginfo {

// Where in a file a finding is: its line and the column of the byte it
// begins at, both from 1, or nowhere (line 0) for a finding about a file
// that cannot be read or a place in the tree.
struct Place {
    std::size_t line;
    std::size_t column;
};
constexpr Place kNowhere = {0, 0};

class Report {
  public:
    Report(Format format, bool werror, const Ignored &ignored);

    // Whether findings of `finding` are passed over.
    bool ignores(Finding finding) const { return ignored_.codes[static_cast<std::size_t>(finding)]; }

    // A finding about `path`, at `place`, its text made of `text`.
    void add(const char *path, Place place, Finding finding, std::initializer_list<Part> text);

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

} // namespace pkginfo

#endif
