// The tree's paths as its root has them: below the machine's own /, or
// below the directory --root names, resolved there as if it were /, as the
// card will see its image: an absolute link is taken from that directory
// and ".." stops at it, so that no link leads out of the image.
#ifndef PKGINFO_IN_ROOT_H
#define PKGINFO_IN_ROOT_H

#include "tree.h"

#include <sys/stat.h>

namespace pkginfo {

// A directory the command opens paths below: its descriptor, where it
// lies as the command prints it, and whether paths below it resolve in an
// image's root (else as the system resolves them).
struct TreeDir {
    int fd;
    const char *shown;
    bool in_image;
};

// Takes the directory open on `fd`, printed as `prefix`, for the image
// root every path of the tree resolves in; -1 for the machine's own, the
// root where never called.
void set_image_root(int fd, const char *prefix);

// The root: AT_FDCWD, printed as "", for the machine's own.
TreeDir root_dir();

// Where FILE operands are opened: as named, whatever the root.
TreeDir as_named();

// Opens `name` as openat opens it with `flags`, below `dir` (from the root
// where `name` is absolute), resolved as `dir` has it; `shown` receives
// the path to print for it: `dir`'s and `name`, or, where a link was
// followed in an image, where the file really lies in it.  The
// descriptor, or -1 with errno set.
int open_in_root(const TreeDir &dir, const char *name, int flags, PathBuffer &shown);

// fstatat's `kind` of `name`, resolved as open_in_root resolves it,
// following links: 0, or -1 with errno set.
int stat_in_root(const TreeDir &dir, const char *name, struct stat *kind);

} // namespace pkginfo

#endif
