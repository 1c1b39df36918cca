#include "package_file.h"

#include "messages.h"
#include "reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pkginfo {

namespace {

// Which of the command's standard streams the file `kind` describes, if
// any, other than the descriptor `fd` it is open on: a link to /dev/stdin
// or /proc/self/fd/0 would otherwise have the command read its caller's
// input as a package.  The streams are looked at once, on the first call;
// a stream closed when the command started may hold the file by then.
const char *standard_stream_of(const struct stat &kind, int fd)
{
    static const char *const kReasons[] = {"the command's standard input", "the command's standard output",
                                           "the command's standard error"};
    // Plain statics, not initialised ones, whose guards would need the C++
    // runtime.
    static bool looked;
    static struct stat streams[3];
    static bool open[3];
    if (!looked) {
        for (int stream = 0; stream < 3; ++stream) {
            open[stream] = stream != fd && fstat(stream, &streams[stream]) == 0;
        }
        looked = true;
    }
    for (int stream = 0; stream < 3; ++stream) {
        if (open[stream] && streams[stream].st_dev == kind.st_dev && streams[stream].st_ino == kind.st_ino) {
            return kReasons[stream];
        }
    }
    return nullptr;
}

} // namespace

PackageFile::PackageFile(const char *path) : PackageFile(FileAt{as_named(), path}) {}

PackageFile::PackageFile(const FileAt &at)
    // Opened from no directory of its own, as named, it is printed so.
    : path_(at.dir.in_image || *at.dir.shown != '\0' ? shown_ : at.name)
{
    fd_ = open_in_root(at.dir, at.name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, shown_);
    struct stat kind {};
    if (fd_ < 0 || fstat(fd_, &kind) != 0) {
        error_ = errno;
        status_ = error_ == ENOENT ? kNotThere : kFailure;
        // What no open reads, a socket (ENXIO) or a device without its
        // driver, is still no regular file.
        if (fd_ < 0 && error_ != ENOENT && stat_in_root(at.dir, at.name, &kind) == 0 && !S_ISREG(kind.st_mode)) {
            refuse_kind(kind);
            return;
        }
        refusal_ = Refusal::cannot_open;
        reason_ = std::strerror(error_);
        return;
    }
    status_ = kFailure;
    size_ = static_cast<std::uint64_t>(kind.st_size);
    if (!S_ISREG(kind.st_mode)) {
        refuse_kind(kind);
    } else if (static_cast<std::uint64_t>(kind.st_size) > kFileLimit) {
        refusal_ = Refusal::too_large;
        reason_ = kTooLarge;
    } else if (const char *stream = standard_stream_of(kind, fd_)) {
        refusal_ = Refusal::standard_stream;
        reason_ = stream;
    } else {
        status_ = kSuccess;
    }
}

void PackageFile::refuse_kind(const struct stat &kind)
{
    refusal_ = Refusal::not_regular;
    reason_ = S_ISDIR(kind.st_mode) ? std::strerror(EISDIR) : "not a regular file";
}

PackageFile::~PackageFile()
{
    if (fd_ >= 0) {
        close(fd_);
    }
}

void PackageFile::complain() const
{
    pkginfo::complain({named(path_), ": ", reason_});
}

Status PackageFile::read(Entries *entries) const
{
    pkg_reader::Lookup lookups[kEntryCount];
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        lookups[i] = {kEntryKinds[i].key, entries->values[i], sizeof entries->values[i], false};
    }
    const pkg_reader::PassEnd end = pkg_reader::read_entries(fd_, lookups, kEntryCount, kFileLimit);
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        entries->found[i] = lookups[i].found;
    }
    switch (end) {
    case pkg_reader::PassEnd::done:
        return kSuccess;
    case pkg_reader::PassEnd::read_failed:
        pkginfo::complain({named(path_), ": ", std::strerror(errno)});
        return kFailure;
    case pkg_reader::PassEnd::over_limit:
        pkginfo::complain({named(path_), ": ", kTooLarge});
        return kFailure;
    }
    return kFailure;
}

int PackageFile::read_all(char *buffer, std::size_t *length) const
{
    *length = 0;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer + *length, kFileLimit + 1 - *length);
        if (got < 0 && errno != EINTR) {
            return errno;
        }
        *length += got > 0 ? static_cast<std::size_t>(got) : 0;
        if (*length > kFileLimit) {
            return EFBIG;
        }
        if (got == 0 || (got > 0 && *length == size_)) {
            return 0;
        }
    }
}

} // namespace pkginfo
