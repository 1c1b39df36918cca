// The exported readers: one key each.
#include "api.h"
#include "pkg_utils.h"
#include "reader.h"

// Binds each exported function to one fixed key, leading dot included where there is one, and
// returns read_entry's code unchanged, with path, buffer and size passed on as given.
PKG_UTILS_API int pkg_get_name(const char *path, char *value, size_t size)
{
    return pkg_reader::read_entry(path, "Name", value, size);
}

PKG_UTILS_API int pkg_get_version(const char *path, char *value, size_t size)
{
    return pkg_reader::read_entry(path, ".Version", value, size);
}

PKG_UTILS_API int pkg_get_card_types(const char *path, char *value, size_t size)
{
    return pkg_reader::read_entry(path, ".CardTypes", value, size);
}
