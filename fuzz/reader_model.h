// A deliberately plain model of the readers, written from their documented
// behaviour alone, to hold the library's results against.
#ifndef PKG_UTILS_FUZZ_READER_MODEL_H
#define PKG_UTILS_FUZZ_READER_MODEL_H

#include <cstddef>
#include <string>

struct ModelResult {
    int code;
    std::string value; // what the buffer holds afterwards
    // Where the entry line begins, and how many bytes of the file a reader
    // must have read to give this result without reading on: through the
    // line feed or the 255th byte of the entry line.  Both are npos without
    // an entry, and `decided_at` also where the entry line ends the file
    // short of both, as the end of the file must then be seen.
    std::size_t entry_at = std::string::npos;
    std::size_t decided_at = std::string::npos;
};

// What reading `key` from a file holding `contents` into a buffer of `size`
// bytes gives, in the POSIX locale.
ModelResult model_read(const std::string &contents, const std::string &key, std::size_t size);

#endif
