#include "in_root.h"

#include <bsd/string.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pkginfo {

namespace {

// The image root, one a run; -1 for the machine's own.
int image_fd = -1;
const char *image_prefix = "";
// Where the image root lies on the machine, by its descriptor, to tell
// where below it a file reached through a link lies; "" where unknown.
PathBuffer image_real;
// Whether the kernel takes openat2 (Linux 5.6 and later, and no seccomp
// profile refusing it): asked on the first open, then known.
bool openat2_refused;

// How many links a path may follow, as the kernel's bound.
constexpr int kMostLinks = 40;

// Writes `shown`, then `name`, joined by a slash where both are there.
bool join_shown(PathBuffer &out, const char *shown, const char *name)
{
    const char *separator = *shown != '\0' && *name != '/' && *name != '\0' ? "/" : "";
    const int length = std::snprintf(out, sizeof out, "%s%s%s", shown, separator, name);
    return length >= 0 && static_cast<std::size_t>(length) < sizeof out;
}

// `shown`'s path below the image root: what follows its prefix.
const char *below_image(const char *shown)
{
    return shown + std::strlen(image_prefix);
}

// openat2 with `resolve`; ENOSYS where glibc or the kernel has none.
int open_resolving(int dir, const char *name, int flags, std::uint64_t resolve)
{
#ifdef SYS_openat2
    open_how how{};
    // The C library's open adds O_LARGEFILE where off_t may be 32 bits, as
    // on 32-bit ARM; without it a file past 2 GiB cannot be opened there.
    // openat2 refuses it beside O_PATH, which opens no file's contents.
    how.flags = static_cast<std::uint64_t>((flags & O_PATH) != 0 ? flags : flags | O_LARGEFILE);
    how.resolve = resolve;
    return static_cast<int>(syscall(SYS_openat2, dir, name, &how, sizeof how));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// Writes the system's name for the file open on `fd` to `real`: false,
// and `real` empty, where it has none.
bool real_path_of(int fd, PathBuffer &real)
{
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, real, sizeof real - 1);
    real[length > 0 ? length : 0] = '\0';
    return length > 0;
}

// Writes where the file open on `fd` really lies in the image to
// `shown`, from the system's name for the descriptor; false where that is
// unknown or not in the image.
bool shown_of(int fd, PathBuffer &shown)
{
    PathBuffer real;
    if (!real_path_of(fd, real) || *image_real == '\0') {
        return false;
    }
    const std::size_t root_length = std::strcmp(image_real, "/") == 0 ? 0 : std::strlen(image_real);
    if (std::strncmp(real, image_real, root_length) != 0 || (real[root_length] != '/' && real[root_length] != '\0')) {
        return false;
    }
    return join_shown(shown, image_prefix, real[root_length] != '\0' ? real + root_length : "/");
}

// The components of a path still to be walked, a link's target put
// before them where one is followed.
class Rest {
  public:
    explicit Rest(const char *path) { strlcpy(path_, path, sizeof path_); }

    // The next component, copied to `name`; false at the end, or for a
    // component too long to be a name, which error() then tells.
    bool next(char (&name)[NAME_MAX + 1])
    {
        at_ += std::strspn(at_, "/");
        const std::size_t length = std::strcspn(at_, "/");
        if (length > NAME_MAX) {
            error_ = ENAMETOOLONG;
        }
        if (length == 0 || length > NAME_MAX) {
            return false;
        }
        std::memcpy(name, at_, length);
        name[length] = '\0';
        at_ += length;
        return true;
    }

    bool done() const { return at_[std::strspn(at_, "/")] == '\0'; }
    int error() const { return error_; }

    // Puts `target`, a link's, before what is left; false where it does
    // not fit.
    bool put_before(const char *target)
    {
        PathBuffer joined;
        const int length = std::snprintf(joined, sizeof joined, "%s/%s", target, at_);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof joined) {
            errno = ENAMETOOLONG;
            return false;
        }
        strlcpy(path_, joined, sizeof path_);
        at_ = path_;
        return true;
    }

  private:
    PathBuffer path_;
    const char *at_ = path_;
    int error_ = 0;
};

// Resolves `name` below `dir` in the image one component at a time, as
// where the kernel refuses openat2: each opened without following it, a
// link read and its target walked from the image root (absolute) or from
// where it lies, ".." stopping at the image root.  `shown` receives where
// the file lies.
int open_by_hand(const TreeDir &dir, const char *name, int flags, PathBuffer &shown)
{
    PathBuffer real; // below the image root, from its "/"
    Rest rest(name);
    int at = *name == '/' ? image_fd : dir.fd;
    strlcpy(real, *name == '/' ? "" : below_image(dir.shown), sizeof real);
    // Descriptors this walk opened, to close: the one at `at` among them.
    int held = -1;
    const auto move_to = [&](int next) {
        if (held >= 0) {
            close(held);
        }
        held = next;
        at = next >= 0 ? next : image_fd;
    };
    int links = 0;
    char component[NAME_MAX + 1];
    while (rest.next(component)) {
        if (std::strcmp(component, ".") == 0) {
            continue;
        }
        if (std::strcmp(component, "..") == 0) {
            char *slash = std::strrchr(real, '/');
            if (slash == nullptr) {
                continue; // at the image root, which ".." never leaves
            }
            *slash = '\0';
            move_to(*real != '\0' ? openat(image_fd, real + 1, O_PATH | O_DIRECTORY | O_CLOEXEC) : -1);
            if (*real != '\0' && held < 0) {
                return -1;
            }
            continue;
        }
        const int found = openat(at, component, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat kind {};
        if (found < 0 || fstat(found, &kind) != 0) {
            const int error = errno;
            if (found >= 0) {
                close(found);
            }
            move_to(-1);
            errno = error;
            return -1;
        }
        if (S_ISLNK(kind.st_mode)) {
            PathBuffer target;
            const ssize_t length = readlinkat(found, "", target, sizeof target - 1);
            const int error = length < 0 ? errno : ++links > kMostLinks ? ELOOP : 0;
            close(found);
            if (error == 0) {
                target[length] = '\0';
            }
            if (error != 0 || !rest.put_before(target)) {
                move_to(-1);
                errno = error != 0 ? error : ENAMETOOLONG;
                return -1;
            }
            if (*target == '/') {
                move_to(-1);
                *real = '\0';
            }
            continue;
        }
        if (std::strlen(real) + 1 + std::strlen(component) >= sizeof real) {
            close(found);
            move_to(-1);
            errno = ENAMETOOLONG;
            return -1;
        }
        std::strcat(real, "/");
        std::strcat(real, component);
        if (rest.done()) {
            // The file itself, now as the caller asks, never through a link
            // put there meanwhile.
            const int opened = openat(at, component, flags | O_NOFOLLOW);
            const int error = errno;
            close(found);
            move_to(-1);
            if (opened >= 0 && !join_shown(shown, image_prefix, real)) {
                close(opened);
                errno = ENAMETOOLONG;
                return -1;
            }
            errno = error;
            return opened;
        }
        move_to(found);
    }
    // No component left: the directory reached itself.
    const int opened = rest.error() == 0 ? openat(at, ".", flags) : -1;
    const int error = rest.error() != 0 ? rest.error() : errno;
    move_to(-1);
    if (opened >= 0) {
        join_shown(shown, image_prefix, *real != '\0' ? real : "/");
    }
    errno = error;
    return opened;
}

// open_in_root for a directory of the image.
int open_in_image(const TreeDir &dir, const char *name, int flags, PathBuffer &shown)
{
    const bool from_root = *name == '/';
    const int base = from_root ? image_fd : dir.fd;
    const char *relative = name + std::strspn(name, "/");
    // The path as it is, for a failure's message too.
    if (!join_shown(shown, from_root ? image_prefix : dir.shown, relative)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (!openat2_refused) {
        // Where no link is on the way, as the walk's paths nearly always
        // are, one system call, the path printed as it is.
        const int plain = open_resolving(base, relative, flags, RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH);
        if (plain >= 0) {
            return plain;
        }
        openat2_refused = errno == ENOSYS || errno == EPERM;
        if (!openat2_refused && errno != ELOOP && errno != EXDEV && errno != EAGAIN) {
            return -1;
        }
    }
    if (!openat2_refused) {
        // A link on the way: the whole path, from the image root.
        PathBuffer whole;
        if (!join_shown(whole, from_root ? "" : below_image(dir.shown), relative)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        for (int tries = 0; tries < 4; ++tries) {
            const int linked = open_resolving(image_fd, whole, flags, RESOLVE_IN_ROOT);
            if (linked >= 0 && shown_of(linked, shown)) {
                return linked;
            }
            if (linked >= 0) {
                close(linked);
                break;
            }
            if (errno != EAGAIN) {
                return -1;
            }
        }
    }
    return open_by_hand(dir, name, flags, shown);
}

} // namespace

void set_image_root(int fd, const char *prefix)
{
    if (image_fd >= 0) {
        close(image_fd);
    }
    image_fd = fd;
    image_prefix = prefix;
    *image_real = '\0';
    if (fd >= 0) {
        real_path_of(fd, image_real);
    }
}

TreeDir root_dir()
{
    return image_fd >= 0 ? TreeDir{image_fd, image_prefix, true} : TreeDir{AT_FDCWD, "", false};
}

TreeDir as_named()
{
    return {AT_FDCWD, "", false};
}

int open_in_root(const TreeDir &dir, const char *name, int flags, PathBuffer &shown)
{
    flags |= O_CLOEXEC;
    if (dir.in_image) {
        return open_in_image(dir, name, flags, shown);
    }
    // A name too long to print whole is the system's to refuse.
    join_shown(shown, dir.shown, name);
    return openat(dir.fd, name, flags);
}

int stat_in_root(const TreeDir &dir, const char *name, struct stat *kind)
{
    if (!dir.in_image) {
        return fstatat(dir.fd, name, kind, 0);
    }
    PathBuffer shown;
    const int fd = open_in_image(dir, name, O_PATH | O_CLOEXEC, shown);
    if (fd < 0) {
        return -1;
    }
    const int got = fstat(fd, kind);
    const int error = errno;
    close(fd);
    errno = error;
    return got;
}

} // namespace pkginfo
