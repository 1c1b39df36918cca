// Internal lookup behind the exported readers, and the sizes that shape it.
#ifndef PKG_UTILS_PKGINFO_VALUE_H
#define PKG_UTILS_PKGINFO_VALUE_H

#include <cstddef>

namespace pkginfo {

// Bytes of a line that are examined, its line feed included; the rest of a
// longer line is passed over.
constexpr std::size_t kLineLimit = 255;

// Bytes the file is read into at a time, in the call's own frame.  With the
// line buffer and what the C library uses, a call stays within 3 KiB of
// stack; within that, as large as can be, since a long file costs one
// system call per buffer.
constexpr std::size_t kReadBufferSize = 2304;

} // namespace pkginfo

// Copies the value of the entry line for `key` (given without its colon and
// shorter than the line limit) of the file at `path` into `value`; codes and
// buffer contents as the readers.
int pkg_get_pkginfo_value(const char *path, const char *key, char *value, std::size_t size);

#endif
