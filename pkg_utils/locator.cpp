#include "api.h"
#include "layout.h"
#include "pkg_utils.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A directory name of the software tree, and its length.
struct CardDir {
    const char *name;
    std::size_t length;
};

template <std::size_t N> constexpr CardDir card_dir(const char (&name)[N])
{
    return {name, N - 1};
}

// Indexed by card-type code; the unnamed type has no directory of its own.
constexpr CardDir kCardDirs[] = {card_dir("rp"), card_dir("fp"), card_dir("cc"), card_dir("")};
constexpr int kCardTypes = sizeof kCardDirs / sizeof kCardDirs[0];
static_assert(kCardTypes == PKG_CARD_UNNAMED + 1, "a directory name for every card-type code");

using pkg_layout::kBootPath;
using pkg_layout::kBootPrefix;
using pkg_layout::kTail;
using pkg_layout::kTree;

// A number's decimal digits, sign included, in a buffer of its own, so that
// the whole path's layout is known before anything is written.
class Decimal {
  public:
    explicit Decimal(int number)
    {
        char *start = digits_ + sizeof digits_;
        // Unsigned, so that INT_MIN negates without overflow.
        unsigned magnitude = number < 0 ? 0U - static_cast<unsigned>(number) : static_cast<unsigned>(number);
        do {
            *--start = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (number < 0) {
            *--start = '-';
        }
        start_ = start;
    }
    Decimal(const Decimal &) = delete;
    Decimal &operator=(const Decimal &) = delete;

    const char *text() const { return start_; }
    std::size_t length() const { return static_cast<std::size_t>(digits_ + sizeof digits_ - start_); }

  private:
    // Every digit of an unsigned int, and the sign.
    char digits_[std::numeric_limits<unsigned>::digits10 + 2];
    const char *start_;
};

// Writes text into a buffer of `size` bytes, cutting what does not fit into
// size - 1; the caller terminates.
class BoundedText {
  public:
    BoundedText(char *buf, std::size_t size) : buf_(buf), limit_(size - 1) {}

    // A literal, its length known without a scan.
    template <std::size_t N> void append(const char (&text)[N]) { append(text, N - 1); }

    void append(const char *text, std::size_t length)
    {
        if (at_ < limit_) {
            std::memcpy(buf_ + at_, text, std::min(length, limit_ - at_));
        }
        at_ += length;
    }

    void append(const Decimal &number) { append(number.text(), number.length()); }

    // Puts text that may lie in the buffer itself at offset `at`, before
    // the text in front of it is appended over where it lay.
    void place(std::size_t at, const char *text, std::size_t length)
    {
        if (at < limit_) {
            std::memmove(buf_ + at, text, std::min(length, limit_ - at));
        }
    }

    // Passes over text put in place before.
    void skip(std::size_t length) { at_ += length; }

    void terminate() { buf_[std::min(at_, limit_)] = '\0'; }

  private:
    char *buf_;
    std::size_t limit_;
    std::size_t at_ = 0;
};

// Whether `name` begins with the boot prefix; a loop the compiler inlines,
// where strncmp would be a call on every path.
bool is_boot_package(const char *name)
{
    for (std::size_t i = 0; i < sizeof kBootPrefix - 1; ++i) {
        if (name[i] != kBootPrefix[i]) {
            return false;
        }
    }
    return true;
}

// Length of `name` if it names a directory of its own below the card's
// directory (not empty, ".", ".." and without '/'), else 0.
std::size_t plain_name_length(const char *name)
{
    std::size_t length = 0;
    for (; name[length] != '\0'; ++length) {
        if (name[length] == '/') {
            return 0;
        }
    }
    const bool dots = name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.'));
    return dots ? 0 : length;
}

} // namespace

PKG_UTILS_API void pkg_get_pkginfo_path(int card_type, int slot, int subslot, const char *package, char *buf,
                                        size_t size)
{
    if (buf == nullptr || size == 0) {
        return;
    }
    if (package != nullptr && is_boot_package(package)) {
        std::strncpy(buf, kBootPath, size); // fills the rest with NULs
        buf[size - 1] = '\0';
        return;
    }
    const std::size_t name_length = package != nullptr ? plain_name_length(package) : 0;
    if (name_length == 0 || card_type < 0 || card_type >= kCardTypes) {
        buf[0] = '\0';
        return;
    }
    const CardDir &card_dir = kCardDirs[card_type];
    const Decimal slot_text(slot);
    const Decimal subslot_text(subslot == -1 ? 0 : subslot);
    BoundedText path(buf, size);
    // The name first: it may lie in buf, where the text before it goes.
    path.place((sizeof kTree - 1) + 1 + card_dir.length + 1 + slot_text.length() + 1 + subslot_text.length() + 1,
               package, name_length);
    path.append(kTree);
    path.append("/");
    path.append(card_dir.name, card_dir.length);
    path.append("/");
    path.append(slot_text);
    path.append("/");
    path.append(subslot_text);
    path.append("/");
    path.skip(name_length);
    path.append("/");
    path.append(kTail);
    path.terminate();
}
