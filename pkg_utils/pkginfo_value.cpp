#include "pkginfo_value.h"

#include <algorithm>
#include <bsd/string.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Bytes of a line that are examined, its line feed included; the rest of a
// longer line is passed over.
constexpr std::size_t kLineLimit = 255;

// Bytes the file is read into at a time, the leading line feed included;
// large enough that a long file costs about what plain block reads cost.
constexpr std::size_t kChunkSize = 64 * 1024 + 1;

// Owns the descriptor of the file being read.
class File {
  public:
    explicit File(int fd) : fd_(fd) {}
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    ~File()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int fd() const { return fd_; }

  private:
    int fd_;
};

// Owns the heap buffer the file is read into: the stack stays small enough
// for callers on minimal thread stacks.
class Chunk {
  public:
    // One spare byte, so that a value ending at the buffer's end can still
    // be NUL-terminated in place.
    Chunk() : data_(static_cast<char *>(std::malloc(kChunkSize + 1))) {}
    Chunk(const Chunk &) = delete;
    Chunk &operator=(const Chunk &) = delete;
    ~Chunk() { std::free(data_); }
    char *data() const { return data_; }

  private:
    char *data_;
};

bool is_space(char byte)
{
    return std::isspace(static_cast<unsigned char>(byte)) != 0;
}

// Reads a File front to back through a chunk buffer: the bytes [pos, end)
// of the chunk are read but not yet consumed.  The chunk starts with a line
// feed of its own, so that the file's first line starts like every other.
class Scanner {
  public:
    Scanner(const File &file, char *chunk) : file_(file), chunk_(chunk) { chunk_[0] = '\n'; }

    // Consumes the file up to the first occurrence of `pattern` and returns
    // it, or null when the file ends or a read fails first.
    char *find(const char *pattern, std::size_t length)
    {
        for (;;) {
            void *match = memmem(chunk_ + pos_, end_ - pos_, pattern, length);
            if (match != nullptr) {
                pos_ = static_cast<std::size_t>(static_cast<char *>(match) - chunk_);
                return static_cast<char *>(match);
            }
            // A match may straddle the end of what has been read.
            pos_ = std::max(pos_, end_ - std::min(end_, length - 1));
            if (!fill()) {
                return nullptr;
            }
        }
    }

    // Makes the first `limit` bytes of the line at `line` (which lies within
    // the unconsumed bytes) readable in the chunk, or fewer if the line or
    // the file ends first; returns the line's new place and sets `length`
    // to the bytes available, or returns null if a read fails.
    char *line_start(const char *line, std::size_t limit, std::size_t &length)
    {
        pos_ = static_cast<std::size_t>(line - chunk_);
        for (;;) {
            const std::size_t available = std::min(end_ - pos_, limit);
            const void *lf = std::memchr(chunk_ + pos_, '\n', available);
            if (lf != nullptr || available == limit || eof_) {
                length = lf != nullptr ? static_cast<std::size_t>(static_cast<const char *>(lf) - chunk_) - pos_ + 1
                                       : available;
                return chunk_ + pos_;
            }
            if (!fill() && !eof_) {
                return nullptr;
            }
        }
    }

  private:
    // Moves the unconsumed bytes to the front and reads more behind them;
    // false at end of file or on a read error.
    bool fill()
    {
        if (pos_ > 0) {
            std::memmove(chunk_, chunk_ + pos_, end_ - pos_);
            end_ -= pos_;
            pos_ = 0;
        }
        ssize_t got = 0;
        do {
            got = read(file_.fd(), chunk_ + end_, kChunkSize - end_);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            eof_ = got == 0;
            return false;
        }
        end_ += static_cast<std::size_t>(got);
        return true;
    }

    const File &file_;
    char *chunk_;
    std::size_t pos_ = 0;
    std::size_t end_ = 1; // past the leading line feed
    bool eof_ = false;
};

// Copies the text [begin, end) of an entry line, less surrounding
// whitespace and anything from a NUL on, to value; *end must be writable.
void copy_value(char *begin, char *end, char *value, std::size_t size)
{
    const void *nul = std::memchr(begin, '\0', end - begin);
    if (nul != nullptr) {
        end = begin + (static_cast<const char *>(nul) - begin);
    }
    while (begin < end && is_space(*begin)) {
        ++begin;
    }
    while (end > begin && is_space(end[-1])) {
        --end;
    }
    *end = '\0';
    strlcpy(value, begin, size);
}

} // namespace

int pkg_get_pkginfo_value(const char *path, const char *key, char *value, std::size_t size)
{
    if (path == nullptr || key == nullptr || value == nullptr || size == 0) {
        return EINVAL;
    }
    value[0] = '\0';

    const Chunk chunk;
    if (chunk.data() == nullptr) {
        return ENOMEM;
    }
    const File file(open(path, O_RDONLY | O_CLOEXEC));
    if (file.fd() < 0) {
        return errno;
    }

    // An entry line is a line feed, the key and a colon, all within the
    // examined start of the line.
    const std::size_t key_length = std::strlen(key);
    if (key_length >= kLineLimit) {
        return ENOENT;
    }
    char pattern[kLineLimit + 1];
    pattern[0] = '\n';
    std::copy_n(key, key_length, pattern + 1);
    pattern[key_length + 1] = ':';

    Scanner scanner(file, chunk.data());
    char *match = scanner.find(pattern, key_length + 2);
    if (match == nullptr) {
        return ENOENT;
    }
    std::size_t length = 0;
    char *line = scanner.line_start(match + 1, kLineLimit, length);
    if (line == nullptr) {
        return ENOENT;
    }
    copy_value(line + key_length + 1, line + length, value, size);
    return 0;
}
