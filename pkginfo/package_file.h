// A package information file opened once and read in one pass, so that
// every entry of a record comes from the same file however the tree changes
// meanwhile.  Only a regular file is read, and only as far as no real one
// is ever long, and never one of the command's own standard streams.
#ifndef PKGINFO_PACKAGE_FILE_H
#define PKGINFO_PACKAGE_FILE_H

#include "entries.h"
#include "in_root.h"
#include "status.h"

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

namespace pkginfo {

// The most a package information file is read of; real ones hold a few
// hundred bytes.
constexpr std::uint64_t kFileLimit = std::uint64_t{1} << 20;
// Why a file past kFileLimit is refused, as messages and findings say it.
inline constexpr char kTooLarge[] = "larger than 1 MiB, which no package information file is";

// Where a package's file is opened: `name` below the directory `dir` (from
// the root where it is absolute), which the walk holds, so that it is the
// same directory however it is renamed meanwhile.
struct FileAt {
    TreeDir dir;
    const char *name;
};

class PackageFile {
  public:
    // Opens `path`, as named, symlinks followed, without blocking: a FIFO
    // or a device is found out before anything is read from it.
    explicit PackageFile(const char *path);
    // Opens the file at `at`, as the root resolves it.
    explicit PackageFile(const FileAt &at);
    PackageFile(const PackageFile &) = delete;
    PackageFile &operator=(const PackageFile &) = delete;
    ~PackageFile();

    // kSuccess for a file that may be read, kNotThere where there is none
    // (ENOENT), kFailure for anything else.
    Status status() const { return status_; }
    // Why a file is refused: it cannot be opened, it is no regular file,
    // it is too large, or it is a standard stream of the command.
    enum class Refusal { none, cannot_open, not_regular, too_large, standard_stream };
    Refusal refusal() const { return refusal_; }
    // Why, in words, as complain() says it.
    const char *reason() const { return reason_; }
    // The errno of a failed open, else 0.
    int error() const { return error_; }
    // Reports why it cannot be read, naming its path.
    void complain() const;

    // Reads its entries in one pass.  kSuccess (an entry may still
    // be missing), or kFailure, reported, where a read fails or the file
    // grows past kFileLimit.
    Status read(Entries *entries) const;

    // Reads all of it into `buffer`, of kFileLimit + 1 bytes, its length
    // into `length`, in one pass: 0, the errno of a read that failed, or
    // EFBIG where it holds more than kFileLimit bytes.  A read that brings
    // the file to the size it had when opened ends the pass, as no other
    // read would tell more than that it has not grown since.
    int read_all(char *buffer, std::size_t *length) const;

    // Where it lies, as the command prints it.
    const char *path() const { return path_; }

  private:
    // Refuses the file, of the kind `kind`, as no regular file.
    void refuse_kind(const struct stat &kind);

    // Where it lies: the name as given, or composed in `shown_`.
    const char *path_;
    PathBuffer shown_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    Status status_ = kSuccess;
    int error_ = 0;
    Refusal refusal_ = Refusal::none;
    const char *reason_ = "";
};

} // namespace pkginfo

#endif
