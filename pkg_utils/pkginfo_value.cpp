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

// One read() worth of file; large enough that a long file costs about what
// plain block reads of it cost.
constexpr std::size_t kChunkSize = 64 * 1024;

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

// Sequential reader over a File: the bytes [pos, end) of the chunk are read
// but not yet consumed.
class Scanner {
  public:
    Scanner(const File &file, char *chunk) : file_(file), chunk_(chunk) {}

    // Makes at least `want` unconsumed bytes available, or all that remain
    // of the file; false when the file is exhausted or a read fails first.
    bool have(std::size_t want)
    {
        while (end_ - pos_ < want) {
            if (!fill()) {
                return false;
            }
        }
        return true;
    }

    // Consumes bytes up to and including the next line feed; false when the
    // file ends or a read fails first.
    bool skip_line()
    {
        for (;;) {
            const void *lf = std::memchr(chunk_ + pos_, '\n', end_ - pos_);
            if (lf != nullptr) {
                pos_ = static_cast<const char *>(lf) - chunk_ + 1;
                return true;
            }
            pos_ = end_;
            if (!fill()) {
                return false;
            }
        }
    }

    char *next() const { return chunk_ + pos_; }
    std::size_t available() const { return end_ - pos_; }
    bool failed() const { return failed_; }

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
            failed_ = got < 0;
            return false;
        }
        end_ += static_cast<std::size_t>(got);
        return true;
    }

    const File &file_;
    char *chunk_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool failed_ = false;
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

    // The key and its colon must lie within the examined part of a line.
    const std::size_t key_length = std::strlen(key);
    if (key_length >= kLineLimit) {
        return ENOENT;
    }
    Scanner scanner(file, chunk.data());
    do {
        if (!scanner.have(key_length + 1)) {
            return ENOENT; // what is left is too short to hold the entry
        }
        const char *line = scanner.next();
        if (std::memcmp(line, key, key_length) != 0 || line[key_length] != ':') {
            continue;
        }
        if (!scanner.have(kLineLimit) && scanner.failed()) {
            return ENOENT;
        }
        char *piece = scanner.next();
        const std::size_t examined = std::min(scanner.available(), kLineLimit);
        const void *lf = std::memchr(piece, '\n', examined);
        const std::size_t piece_length =
            lf != nullptr ? static_cast<std::size_t>(static_cast<const char *>(lf) - piece) + 1 : examined;
        copy_value(piece + key_length + 1, piece + piece_length, value, size);
        return 0;
    } while (scanner.skip_line());
    return ENOENT;
}
