#include "pkginfo_value.h"

#include <algorithm>
#include <bsd/string.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using pkginfo::kLineLimit;
using pkginfo::kReadBufferSize;

namespace {

// The examined start of an entry line, copied out of the read buffer so
// that its value can be terminated for strlcpy.
using Line = char[kLineLimit + 1];

// The bytes of a file read but not yet consumed, in a buffer of the call's
// frame.
class ReadBuffer {
  public:
    enum class Fill { more, end, error };

    // The buffer holds nothing until a read fills it.
    // cppcheck-suppress uninitMemberVar
    explicit ReadBuffer(int fd) : fd_(fd) {}
    ReadBuffer(const ReadBuffer &) = delete;
    ReadBuffer &operator=(const ReadBuffer &) = delete;

    const char *data() const { return data_ + begin_; }
    std::size_t size() const { return end_ - begin_; }
    void consume(std::size_t count) { begin_ += count; }

    // Moves the unconsumed bytes to the front and reads more behind them.
    Fill fill()
    {
        std::memmove(data_, data_ + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
        for (;;) {
            const ssize_t got = read(fd_, data_ + end_, sizeof data_ - end_);
            if (got > 0) {
                end_ += static_cast<std::size_t>(got);
                return Fill::more;
            }
            if (got == 0) {
                return Fill::end;
            }
            if (errno != EINTR) {
                return Fill::error;
            }
        }
    }

  private:
    int fd_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    char data_[kReadBufferSize];
};

bool is_space(char byte)
{
    return std::isspace(static_cast<unsigned char>(byte)) != 0;
}

// Consumes the rest of the current line, its line feed included; false if
// the file ends or a read fails first.
bool skip_line(ReadBuffer &in)
{
    for (;;) {
        const void *lf = std::memchr(in.data(), '\n', in.size());
        if (lf != nullptr) {
            in.consume(static_cast<std::size_t>(static_cast<const char *>(lf) - in.data()) + 1);
            return true;
        }
        in.consume(in.size());
        if (in.fill() != ReadBuffer::Fill::more) {
            return false;
        }
    }
}

// Copies the examined start of the line that begins the unconsumed bytes
// into `line`, up to its line feed; false if a read fails first.
bool copy_line_start(ReadBuffer &in, Line &line)
{
    std::size_t copied = 0;
    for (;;) {
        const std::size_t room = std::min(in.size(), kLineLimit - copied);
        const void *lf = std::memchr(in.data(), '\n', room);
        const std::size_t take =
            lf != nullptr ? static_cast<std::size_t>(static_cast<const char *>(lf) - in.data()) : room;
        std::memcpy(line + copied, in.data(), take);
        copied += take;
        in.consume(take);
        if (lf != nullptr || copied == kLineLimit) {
            break;
        }
        const ReadBuffer::Fill fill = in.fill();
        if (fill == ReadBuffer::Fill::error) {
            return false;
        }
        if (fill == ReadBuffer::Fill::end) {
            break;
        }
    }
    line[copied] = '\0';
    return true;
}

// Finds the first entry line for `key` and copies its examined start into
// `line`; false if there is none or a read fails first.
bool find_entry(ReadBuffer &in, const char *key, std::size_t key_length, Line &line)
{
    for (;;) {
        // At a line start: the key and the colon decide.
        while (in.size() <= key_length) {
            if (in.fill() != ReadBuffer::Fill::more) {
                return false;
            }
        }
        const char *start = in.data();
        if (start[0] == key[0] && std::memcmp(start, key, key_length) == 0 && start[key_length] == ':') {
            return copy_line_start(in, line);
        }
        if (!skip_line(in)) {
            return false;
        }
    }
}

// Copies `text` to value, less surrounding whitespace, cut to size - 1.
void copy_trimmed(char *text, char *value, std::size_t size)
{
    while (is_space(*text)) {
        ++text;
    }
    char *end = text + std::strlen(text);
    while (end > text && is_space(end[-1])) {
        --end;
    }
    *end = '\0';
    strlcpy(value, text, size);
}

} // namespace

int pkg_get_pkginfo_value(const char *path, const char *key, char *value, std::size_t size)
{
    if (path == nullptr || key == nullptr || value == nullptr || size == 0) {
        return EINVAL;
    }
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    // Only now, as path may lie in value.
    value[0] = '\0';
    if (fd < 0) {
        return errno;
    }
    const std::size_t key_length = std::strlen(key);
    Line line;
    ReadBuffer in(fd);
    const bool found = find_entry(in, key, key_length, line);
    close(fd);
    if (!found) {
        return ENOENT;
    }
    copy_trimmed(line + key_length + 1, value, size);
    return 0;
}
