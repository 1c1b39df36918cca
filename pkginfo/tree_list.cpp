#include "tree_list.h"

#include "output_forms.h"
#include "package_file.h"
#include "quoting.h"
#include "tree_walk.h"

#include <cerrno>

namespace pkginfo {

namespace {

class Listing : public TreeWalk {
  public:
    explicit Listing(const Request &request) : TreeWalk(request.filter), request_(request) {}

  private:
    void begin() override { put_heading(request_.format, escape_); }

    // Prints the package of `record`; its file gone, it is passed over as
    // one removed before the listing.  Any other failure is reported.
    void package(Record *record, const char * /*dir*/, const FileAt &at) override
    {
        const PackageFile file(at);
        record->path = file.path();
        if (file.status() == kNotThere || file.error() == ENOTDIR) {
            return;
        }
        if (file.status() == kFailure) {
            file.complain();
            status_ = kFailure;
            return;
        }
        if (file.read(&record->entries) != kSuccess ||
            put_record(*record, request_.format, Scope::whole, request_.custom, escape_) != kSuccess) {
            status_ = kFailure;
        }
    }

    const Request &request_;
    const bool escape_ = escapes_output();
};

} // namespace

Status run_list(const Request &request)
{
    return Listing(request).walk();
}

} // namespace pkginfo
