#include "reader.h"

#include <algorithm>
#include <bsd/string.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using pkg_reader::kLineLimit;
using pkg_reader::kReadBufferSize;
using pkg_reader::Lookup;
using pkg_reader::PassEnd;

namespace {

// The examined start of an entry line, copied out of the read buffer so
// that its value can be terminated for strlcpy.
using Line = char[kLineLimit + 1];

// The bytes of a file read but not yet consumed, in a buffer of the call's
// frame.
class ReadBuffer {
  public:
    enum class Fill { more, end, error, over_limit };

    // The buffer holds nothing until a read fills it.
    // cppcheck-suppress uninitMemberVar
    ReadBuffer(int fd, std::uint64_t limit) : fd_(fd), left_(limit) {}
    ReadBuffer(const ReadBuffer &) = delete;
    ReadBuffer &operator=(const ReadBuffer &) = delete;

    const char *data() const { return data_ + begin_; }
    std::size_t size() const { return end_ - begin_; }
    void consume(std::size_t count) { begin_ += count; }

    // Moves the unconsumed bytes to the front and reads more behind them.
    // Once the file has ended or failed, that is the answer, without
    // another read: a terminal would wait for more.
    Fill fill()
    {
        if (last_ != Fill::more) {
            return last_;
        }
        last_ = read_more();
        return last_;
    }

  private:
    Fill read_more()
    {
        std::memmove(data_, data_ + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
        for (;;) {
            const ssize_t got = read(fd_, data_ + end_, sizeof data_ - end_);
            if (got > 0) {
                end_ += static_cast<std::size_t>(got);
                if (static_cast<std::uint64_t>(got) > left_) {
                    return Fill::over_limit;
                }
                left_ -= static_cast<std::uint64_t>(got);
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

    int fd_;
    std::uint64_t left_; // bytes that may still be read
    Fill last_ = Fill::more;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    char data_[kReadBufferSize];
};

bool is_space(char byte)
{
    return std::isspace(static_cast<unsigned char>(byte)) != 0;
}

// Consumes the rest of the current line, its line feed included; `more`,
// or how the file ended first.
ReadBuffer::Fill skip_line(ReadBuffer &in)
{
    for (;;) {
        const void *lf = std::memchr(in.data(), '\n', in.size());
        if (lf != nullptr) {
            in.consume(static_cast<std::size_t>(static_cast<const char *>(lf) - in.data()) + 1);
            return ReadBuffer::Fill::more;
        }
        in.consume(in.size());
        const ReadBuffer::Fill fill = in.fill();
        if (fill != ReadBuffer::Fill::more) {
            return fill;
        }
    }
}

// Copies the examined start of the line that begins the unconsumed bytes
// into `line`, up to its line feed, which stays unconsumed; `more` or
// `end`, else how the reading failed first.
ReadBuffer::Fill copy_line_start(ReadBuffer &in, Line &line)
{
    std::size_t copied = 0;
    ReadBuffer::Fill fill = ReadBuffer::Fill::more;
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
        fill = in.fill();
        if (fill != ReadBuffer::Fill::more) {
            break;
        }
    }
    line[copied] = '\0';
    return fill;
}

// Copies the value of the entry line `line`, whose key is `key_length`
// bytes long, to `value`, cut to size - 1.
void copy_value(Line &line, std::size_t key_length, char *value, std::size_t size)
{
    std::size_t length = 0;
    const char *begin = pkg_reader::entry_value(line, std::strlen(line), key_length, &length);
    line[begin - line + static_cast<std::ptrdiff_t>(length)] = '\0';
    strlcpy(value, begin, size);
}

// The lookup not yet found whose key and colon begin the `size` bytes at
// `start`, or null.
Lookup *matching(Lookup *lookups, std::size_t count, const char *start, std::size_t size)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (!lookups[i].found && pkg_reader::begins_entry(start, size, lookups[i].key)) {
            return &lookups[i];
        }
    }
    return nullptr;
}

PassEnd pass_end(ReadBuffer::Fill fill)
{
    switch (fill) {
    case ReadBuffer::Fill::error:
        return PassEnd::read_failed;
    case ReadBuffer::Fill::over_limit:
        return PassEnd::over_limit;
    default:
        return PassEnd::done;
    }
}

} // namespace

namespace pkg_reader {

bool begins_entry(const char *start, std::size_t size, const char *key)
{
    const std::size_t length = std::strlen(key);
    return size > length && std::memcmp(start, key, length) == 0 && start[length] == ':';
}

void trim(const char **begin, const char **end)
{
    while (*begin != *end && is_space(**begin)) {
        ++*begin;
    }
    while (*end != *begin && is_space((*end)[-1])) {
        --*end;
    }
}

const char *entry_value(const char *start, std::size_t size, std::size_t key_length, std::size_t *length)
{
    const char *begin = start + key_length + 1;
    const auto *nul = static_cast<const char *>(std::memchr(begin, '\0', size - key_length - 1));
    const char *end = nul != nullptr ? nul : start + size;
    trim(&begin, &end);
    *length = static_cast<std::size_t>(end - begin);
    return begin;
}

PassEnd read_entries(int fd, Lookup *lookups, std::size_t count, std::uint64_t limit)
{
    std::size_t longest_key = 0;
    for (std::size_t i = 0; i < count; ++i) {
        lookups[i].value[0] = '\0';
        lookups[i].found = false;
        longest_key = std::max(longest_key, std::strlen(lookups[i].key));
    }
    ReadBuffer in(fd, limit);
    ReadBuffer::Fill fill = ReadBuffer::Fill::more;
    for (std::size_t left = count; left > 0 && fill == ReadBuffer::Fill::more;) {
        // At a line start the key and the colon decide: enough bytes for
        // the longest key and its colon, or what is left of the file.
        // A read that fails leaves the bytes that came before it, as it
        // does for a single key, whose lines may be shorter.
        while (in.size() <= longest_key && (fill = in.fill()) == ReadBuffer::Fill::more) {
        }
        if (in.size() == 0 || fill == ReadBuffer::Fill::over_limit) {
            break;
        }
        Lookup *found = matching(lookups, count, in.data(), in.size());
        if (found != nullptr) {
            Line line;
            fill = copy_line_start(in, line);
            if (fill == ReadBuffer::Fill::error || fill == ReadBuffer::Fill::over_limit) {
                break;
            }
            copy_value(line, std::strlen(found->key), found->value, found->size);
            found->found = true;
            --left;
        }
        fill = left > 0 ? skip_line(in) : fill;
    }
    return pass_end(fill);
}

int read_entry(const char *path, const char *key, char *value, std::size_t size)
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
    Lookup lookup = {key, value, size, false};
    read_entries(fd, &lookup, 1, UINT64_MAX);
    close(fd);
    return lookup.found ? 0 : ENOENT;
}

} // namespace pkg_reader
