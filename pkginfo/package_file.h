// A package information file opened once, so that every entry of a record
// is read from the same file, however the tree changes meanwhile, and read
// only if it is a regular file.
#ifndef PKGINFO_PACKAGE_FILE_H
#define PKGINFO_PACKAGE_FILE_H

#include "entries.h"

namespace pkginfo {

class PackageFile {
  public:
    // Opens `path`, symlinks followed, without blocking: a FIFO or a device
    // is found out before anything is read from it.
    explicit PackageFile(const char *path);
    PackageFile(const PackageFile &) = delete;
    PackageFile &operator=(const PackageFile &) = delete;
    ~PackageFile();

    // kSuccess for a regular file opened, kNotThere where there is none
    // (ENOENT), kFailure for anything else.
    Status status() const { return status_; }
    // The errno of a failed open, else 0.
    int error() const { return error_; }
    // Reports why it cannot be read, naming its path.
    void complain() const;

    // The path the library reads it by: /proc/self/fd/N, the same open
    // file, where /proc is mounted, otherwise the path itself.
    const char *reading_path() const { return reading_path_; }
    const char *path() const { return path_; }

  private:
    const char *path_;
    int fd_ = -1;
    Status status_ = kSuccess;
    int error_ = 0;
    const char *reason_ = "";
    char via_proc_[32] = {};
    const char *reading_path_;
};

} // namespace pkginfo

#endif
