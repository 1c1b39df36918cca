// What a printer writes, as the bytes a target compares with its model's.
#ifndef PKG_UTILS_FUZZ_WRITTEN_H
#define PKG_UTILS_FUZZ_WRITTEN_H

#include <cstdio>
#include <cstdlib>
#include <string>

// What `put` writes to the stream it is given.
template <typename Put> std::string written(Put put)
{
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&buffer, &size);
    if (out == nullptr) {
        std::abort();
    }
    put(out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

#endif
