// The reader behind the exported readers: one pass over an open file that
// fills several entries, which the command links too, the single-key
// lookup of a path made of it, and the sizes that shape them.
#ifndef PKG_UTILS_READER_H
#define PKG_UTILS_READER_H

#include <cstddef>
#include <cstdint>

namespace pkg_reader {

// Bytes of a line that are examined, its line feed included; the rest of a
// longer line is passed over.
constexpr std::size_t kLineLimit = 255;

// Bytes the file is read into at a time, in the call's own frame, where
// each line's examined start is taken as it lies: a call stays within
// kStackBound, what the C library uses included, and a long file costs a
// system call per buffer, as stdio's does.
constexpr std::size_t kReadBufferSize = 4096;

// The most stack a call of the library takes, the C library's part
// included.
constexpr std::size_t kStackBound = 4608;

// The rules of an entry line, which the readers and the command's check
// both follow.  Whether the `size` bytes at `start`, a line's examined
// start, begin with `key` (given without its colon) and its colon.
bool begins_entry(const char *start, std::size_t size, const char *key);

// Moves [*begin, *end) in past the whitespace around it, as the calling
// thread's locale classifies bytes.
void trim(const char **begin, const char **end);

// The value of an entry line whose examined bytes are the `size` at
// `start`, for a key of `key_length` bytes: from after its colon up to a
// NUL, less the whitespace around it; `*length` receives its length.
const char *entry_value(const char *start, std::size_t size, std::size_t key_length, std::size_t *length);

// One entry to look up in a pass over a file, and where its value goes.
struct Lookup {
    const char *key;  // without its colon, shorter than the line limit
    char *value;      // receives the value, as a reader's buffer does
    std::size_t size; // of value, at least 1
    bool found;
};

// How a pass over a file ended.
enum class PassEnd { done, read_failed, over_limit };

// Reads the file open on `fd` once, from its offset, until every lookup is
// found, the file ends, a read fails (errno tells why), or more than
// `limit` bytes have been read.  Each lookup's value and `found` are then
// what a single-key reader gives for its key; an entry not reached is
// not found, with the empty string.
PassEnd read_entries(int fd, Lookup *lookups, std::size_t count, std::uint64_t limit);

// Copies the value of the entry line for `key` (given without its colon and
// shorter than the line limit) of the file at `path` into `value`; codes and
// buffer contents as the exported readers'.
int read_entry(const char *path, const char *key, char *value, std::size_t size);

} // namespace pkg_reader

#endif
