// Marks the definitions that make up the library's exported C interface.
#ifndef PKG_UTILS_API_H
#define PKG_UTILS_API_H

#define PKG_UTILS_API extern "C" __attribute__((visibility("default")))

#endif
