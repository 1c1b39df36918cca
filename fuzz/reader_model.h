// A deliberately plain model of the readers, written from their documented
// behaviour alone, to hold the library's results against.
#ifndef PKG_UTILS_FUZZ_READER_MODEL_H
#define PKG_UTILS_FUZZ_READER_MODEL_H

#include <cstddef>
#include <string>

struct ModelResult {
    int code;
    std::string value; // what the buffer holds afterwards
};

// What reading `key` from a file holding `contents` into a buffer of `size`
// bytes gives, in the POSIX locale.
ModelResult model_read(const std::string &contents, const std::string &key, std::size_t size);

#endif
