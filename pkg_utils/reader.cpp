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

// The bytes of a file read but not yet consumed, in a buffer of the call's
// frame, one byte past its reads left for the NUL that ends a value taken
// where it lies.
class ReadBuffer {
  public:
    enum class Fill { more, end, error, over_limit };

    // The buffer holds nothing until a read fills it.
    // cppcheck-suppress uninitMemberVar
    ReadBuffer(int fd, std::uint64_t limit) : fd_(fd), left_(limit) {}
    ReadBuffer(const ReadBuffer &) = delete;
    ReadBuffer &operator=(const ReadBuffer &) = delete;

    char *data() { return data_ + begin_; }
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
            const ssize_t got = read(fd_, data_ + end_, kReadBufferSize - end_);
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
    char data_[kReadBufferSize + 1];
};

bool is_space(char byte)
{
    return std::isspace(static_cast<unsigned char>(byte)) != 0;
}

// Consumes the rest of the current line, its line feed included, whose
// feed, if the buffer holds it, is at `line_feed`; `more`, or how the file
// ended first.
ReadBuffer::Fill skip_line(ReadBuffer &in, const char *line_feed)
{
    while (line_feed == nullptr) {
        in.consume(in.size());
        const ReadBuffer::Fill fill = in.fill();
        if (fill != ReadBuffer::Fill::more) {
            return fill;
        }
        line_feed = static_cast<const char *>(std::memchr(in.data(), '\n', in.size()));
    }
    in.consume(static_cast<std::size_t>(line_feed - in.data()) + 1);
    return ReadBuffer::Fill::more;
}

// Copies the value of the entry line whose `examined` bytes begin at
// `line`, for a key of `key_length` bytes, to `value`, cut to size - 1.
// The value is ended in place for strlcpy: the byte after it is the line's
// own, which is passed over next.
void copy_value(char *line, std::size_t examined, std::size_t key_length, char *value, std::size_t size)
{
    std::size_t length = 0;
    char *begin = line + (pkg_reader::entry_value(line, examined, key_length, &length) - line);
    begin[length] = '\0';
    strlcpy(value, begin, size);
}

// Whether `lookup` is not yet found and its key begins with `first`.
bool awaits(const Lookup &lookup, char first)
{
    return !lookup.found && lookup.key[0] == first;
}

// Whether a line that begins with `first` may be the entry of a lookup not
// yet found.
bool may_be_entry(const Lookup *lookups, std::size_t count, char first)
{
    return std::any_of(lookups, lookups + count, [first](const Lookup &lookup) { return awaits(lookup, first); });
}

// The lookup not yet found whose key and colon begin the `size` bytes at
// `start`, or null; a key's first byte is tested before anything else.
Lookup *matching(Lookup *lookups, std::size_t count, const char *start, std::size_t size)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (awaits(lookups[i], start[0]) && pkg_reader::begins_entry(start, size, lookups[i].key)) {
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
    for (std::size_t i = 0; i < count; ++i) {
        lookups[i].value[0] = '\0';
        lookups[i].found = false;
    }
    ReadBuffer in(fd, limit);
    ReadBuffer::Fill fill = in.fill();
    for (std::size_t left = count; left > 0;) {
        // The examined start of a line lies whole in the buffer: up to its
        // line feed, its first kLineLimit bytes, or the end of the file.
        // A refill moves what is there of it to the front, where a whole
        // one fits.  A read that fails first leaves this line unread, as
        // it does for a single key.  A line that no key begins with is
        // not kept for the refill, which then reads a whole buffer: a long
        // file costs a read per buffer.
        const char *line_feed = nullptr;
        while ((line_feed = static_cast<const char *>(std::memchr(in.data(), '\n', in.size()))) == nullptr &&
               in.size() < kLineLimit && fill == ReadBuffer::Fill::more) {
            if (in.size() > 0 && !may_be_entry(lookups, count, in.data()[0])) {
                break;
            }
            fill = in.fill();
        }
        if (in.size() == 0 || fill == ReadBuffer::Fill::error || fill == ReadBuffer::Fill::over_limit) {
            break;
        }
        const std::size_t length = line_feed != nullptr ? static_cast<std::size_t>(line_feed - in.data()) : in.size();
        const std::size_t examined = std::min(length, kLineLimit);
        if (examined > 0) {
            if (Lookup *found = matching(lookups, count, in.data(), examined)) {
                copy_value(in.data(), examined, std::strlen(found->key), found->value, found->size);
                found->found = true;
                --left;
            }
        }
        if (left > 0) {
            fill = skip_line(in, line_feed);
        }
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
