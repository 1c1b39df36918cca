// Internal lookup behind the exported readers.
#ifndef PKG_UTILS_PKGINFO_VALUE_H
#define PKG_UTILS_PKGINFO_VALUE_H

#include <cstddef>

// Copies the value of the entry line for `key` (given without its colon) of
// the file at `path` into `value`; codes and buffer contents as the readers.
int pkg_get_pkginfo_value(const char *path, const char *key, char *value, std::size_t size);

#endif
