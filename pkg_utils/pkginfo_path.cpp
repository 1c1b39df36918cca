#include "api.h"
#include "pkg_utils.h"

#include <cstring>
#include <limits>
#include <string>

namespace {

// Directory names of the software tree, indexed by card-type code.
constexpr const char *pkg_card_type_names[] = {"rp", "fp", "cc", ""};
constexpr int kCardTypes = sizeof pkg_card_type_names / sizeof pkg_card_type_names[0];

// Every directory name but the empty one has this length, so that the
// copy of the name has a length known at compile time.
constexpr std::size_t kCardDirLength = 2;

constexpr bool card_dir_lengths_hold()
{
    // NOLINTNEXTLINE(readability-use-anyofallof): std::all_of is not constexpr before C++20
    for (const char *name : pkg_card_type_names) {
        const std::size_t length = std::char_traits<char>::length(name);
        if (length != 0 && length != kCardDirLength) {
            return false;
        }
    }
    return true;
}
static_assert(card_dir_lengths_hold(), "card-type directory names are empty or kCardDirLength long");

constexpr char kRoot[] = "/tmp/sw/";
constexpr char kTail[] = "/mount/.pkginfo";
constexpr char kBootPrefix[] = "rp_boot";
constexpr char kBootPath[] = "/.pkginfo";

// Writes text into a buffer of `size` bytes, cutting what does not fit into
// size - 1; the caller terminates.
class BoundedText {
  public:
    BoundedText(char *buf, std::size_t size) : next_(buf), room_(size - 1) {}

    // Copies of known length are inlined when they fit, the common case.
    template <std::size_t N> void append(const char (&text)[N]) { append(text, N - 1); }

    void append(const char *text, std::size_t length)
    {
        if (length <= room_) {
            std::memcpy(next_, text, length);
            next_ += length;
            room_ -= length;
        } else {
            std::memcpy(next_, text, room_);
            next_ += room_;
            room_ = 0;
        }
    }

    void append_decimal(int number)
    {
        // Enough for every digit of an unsigned int; the sign goes apart.
        char digits[std::numeric_limits<unsigned>::digits10 + 1];
        char *start = digits + sizeof digits;
        // Unsigned, so that INT_MIN negates without overflow.
        unsigned magnitude = number < 0 ? 0U - static_cast<unsigned>(number) : static_cast<unsigned>(number);
        do {
            *--start = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (number < 0) {
            append("-");
        }
        append(start, static_cast<std::size_t>(digits + sizeof digits - start));
    }

    void terminate() { *next_ = '\0'; }

  private:
    char *next_;
    std::size_t room_;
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
    const char *card_dir = pkg_card_type_names[card_type];
    BoundedText path(buf, size);
    path.append(kRoot);
    path.append(card_dir, card_dir[0] == '\0' ? 0 : kCardDirLength);
    path.append("/");
    path.append_decimal(slot);
    path.append("/");
    path.append_decimal(subslot == -1 ? 0 : subslot);
    path.append("/");
    path.append(package, name_length);
    path.append(kTail);
    path.terminate();
}
