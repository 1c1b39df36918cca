/*
 * Works out from a file's whole contents what a reader should return for a key and buffer size, as
 * a reference to compare with. It goes line by line and stops at the first that begins with the
 * key and a colon.
 */
#include "reader_model.h"

#include <cerrno>

namespace {

const char *const kSpaces = " \t\n\v\f\r";

} // namespace

ModelResult model_read(const std::string &contents, const std::string &key, std::size_t size)
{
    if (size == 0) {
        return {EINVAL, ""};
    }
    std::size_t start = 0;
    while (start < contents.size()) {
        const std::size_t lf = contents.find('\n', start);
        // Includes the line feed. The search resumes here, so the tail of an overlong line is
        // never taken for a new line.
        const std::size_t end = lf == std::string::npos ? contents.size() : lf + 1;
        // Only the first 255 bytes of a line, its line feed included, count.
        const std::string head = contents.substr(start, std::min<std::size_t>(end - start, 255));
        if (head.size() > key.size() && head.compare(0, key.size(), key) == 0 && head[key.size()] == ':') {
            std::string value = head.substr(key.size() + 1);
            const std::size_t nul = value.find('\0');
            if (nul != std::string::npos) {
                value.resize(nul); // a value ends at a NUL
            }
            const std::size_t first = value.find_first_not_of(kSpaces);
            // The NUL cut comes first, so spaces before a NUL are trimmed too.
            value = first == std::string::npos ? "" : value.substr(first, value.find_last_not_of(kSpaces) + 1 - first);
            const bool complete = lf != std::string::npos || head.size() == 255;
            return {0, value.substr(0, size - 1), start, complete ? start + head.size() : std::string::npos};
        }
        start = end;
    }
    return {ENOENT, ""};
}
