#include "package_file.h"

#include "text_output.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pkginfo {

namespace {

// Whether /proc/self/fd leads to open files here; asked once.  A plain
// static, not an initialised one, whose guard would need the C++ runtime.
bool proc_fds_work(const char *via_proc)
{
    static int work = -1;
    if (work < 0) {
        work = access(via_proc, F_OK) == 0 ? 1 : 0;
    }
    return work == 1;
}

} // namespace

PackageFile::PackageFile(const char *path) : path_(path), reading_path_(path)
{
    fd_ = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat kind {};
    if (fd_ < 0 || fstat(fd_, &kind) != 0) {
        error_ = errno;
        status_ = error_ == ENOENT ? kNotThere : kFailure;
        reason_ = std::strerror(error_);
        return;
    }
    if (!S_ISREG(kind.st_mode)) {
        status_ = kFailure;
        reason_ = S_ISDIR(kind.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        return;
    }
    std::snprintf(via_proc_, sizeof via_proc_, "/proc/self/fd/%d", fd_);
    if (proc_fds_work(via_proc_)) {
        reading_path_ = via_proc_;
    }
}

PackageFile::~PackageFile()
{
    if (fd_ >= 0) {
        close(fd_);
    }
}

void PackageFile::complain() const
{
    pkginfo::complain("%s: %s", path_, reason_);
}

} // namespace pkginfo
