/*
 * Each exported reader fixes one key and hands back the shared lookup's code unchanged.
 */
#include "api.h"
#include "pkg_utils.h"
#include "pkginfo_value.h"

PKG_UTILS_API int pkg_get_name(const char *path, char *value, size_t size)
{
    return pkg_get_pkginfo_value(path, "Name", value, size);
}

PKG_UTILS_API int pkg_get_version(const char *path, char *value, size_t size)
{
    // The dot belongs to the key; the colon is left out.
    return pkg_get_pkginfo_value(path, ".Version", value, size);
}

PKG_UTILS_API int pkg_get_card_types(const char *path, char *value, size_t size)
{
    return pkg_get_pkginfo_value(path, ".CardTypes", value, size);
}
