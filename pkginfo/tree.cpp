#include "tree.h"

#include "in_root.h"
#include "layout.h"
#include "messages.h"
#include "pkg_utils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace pkginfo {

static_assert(PKG_CARD_RP == 0 && PKG_CARD_FP == 1 && PKG_CARD_CC == 2 && PKG_CARD_UNNAMED == 3 && kCardTypeCount == 4,
              "kCardTypeNames is indexed by the card-type codes");

namespace {

// Writes `parts` one after the other to `out`; false where they do not
// fit.  A walk joins names for every entry, where a format would cost more
// than the rest of the walk.
bool concatenate(PathBuffer &out, std::initializer_list<const char *> parts)
{
    std::size_t length = 0;
    for (const char *part : parts) {
        const std::size_t part_length = std::strlen(part);
        if (part_length >= sizeof out - length) {
            return false;
        }
        std::memcpy(out + length, part, part_length);
        length += part_length;
    }
    out[length] = '\0';
    return true;
}

} // namespace

const char *card_types_named(const char *last, const char *codes)
{
    // Two sentences a run at most, the help's or a message's: made anew
    // each call in one of two buffers.
    static char sentences[2][128];
    static int which;
    char *out = sentences[which++ % 2];
    int length = 0;
    for (int code = 0; code < kCardTypeCount; ++code) {
        const char *separator = code == 0 ? "" : code + 1 == kCardTypeCount ? last : ", ";
        length += std::snprintf(out + length, sizeof sentences[0] - static_cast<std::size_t>(length), "%s%s", separator,
                                kCardTypeNames[code]);
    }
    std::snprintf(out + length, sizeof sentences[0] - static_cast<std::size_t>(length), "%s0 to %d", codes,
                  kCardTypeCount - 1);
    return out;
}

bool parse_decimal_int(const char *text, int *number)
{
    const char *digits = text[0] == '-' ? text + 1 : text;
    if (digits[0] == '\0' || std::strspn(digits, "0123456789") != std::strlen(digits)) {
        return false;
    }
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (errno != 0 || value < INT_MIN || value > INT_MAX) {
        return false;
    }
    *number = static_cast<int>(value);
    return true;
}

Status take_root(const char *dir, const char **root)
{
    struct stat kind {};
    const int error = stat(dir, &kind) != 0    ? errno
                      : !S_ISDIR(kind.st_mode) ? ENOTDIR
                      : access(dir, X_OK) != 0 ? errno
                      // The tree's own path must fit below it.
                      : std::strlen(dir) + std::strlen(pkg_layout::kTree) >= PATH_MAX ? ENAMETOOLONG
                                                                                      : 0;
    if (error != 0) {
        return usage_error({"cannot take ", quoted(dir), " for the root: ", std::strerror(error)});
    }
    // One root a run: the last one given.
    static PathBuffer prefix;
    std::snprintf(prefix, sizeof prefix, "%s", dir);
    for (std::size_t length = std::strlen(prefix); length > 0 && prefix[length - 1] == '/'; --length) {
        prefix[length - 1] = '\0';
    }
    *root = prefix;
    // Every path of the tree resolves in it, but for the machine's own /.
    const int fd = *prefix != '\0' ? open(dir, O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
    if (*prefix != '\0' && fd < 0) {
        return usage_error({"cannot take ", quoted(dir), " for the root: ", std::strerror(errno)});
    }
    set_image_root(fd, prefix);
    return kSuccess;
}

bool place_under(const char *root, const char *path, PathBuffer &out)
{
    return concatenate(out, {root, path});
}

bool join_path(PathBuffer &path, const char *dir, const char *name)
{
    return concatenate(path, {dir, "/", name});
}

} // namespace pkginfo
