#include "file_check.h"

#include "messages.h"
#include "quoting.h"
#include "reader.h"
#include "version_order.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace pkginfo {

namespace {

using pkg_reader::kLineLimit;

// Where a finding about the whole file is: its first line's start.
constexpr Place kWhole = {1, 1};

constexpr char kByteOrderMark[] = "\xef\xbb\xbf";

bool is_blank(char byte)
{
    return byte == ' ' || byte == '\t';
}

// The length of a no-break space at `c`, before `end`: UTF-8's, or
// Latin-1's single byte; 0 for anything else.
std::size_t no_break_space(const char *c, const char *end)
{
    if (c != end && static_cast<unsigned char>(*c) == 0xa0) {
        return 1;
    }
    return end - c >= 2 && std::memcmp(c, "\xc2\xa0", 2) == 0 ? 2 : 0;
}

// The length of the blanks, no-break spaces among them, at `c`; whether
// a no-break space was among them goes to `*no_break`.
std::size_t blanks_at(const char *c, const char *end, bool *no_break)
{
    const char *at = c;
    for (;;) {
        if (at != end && is_blank(*at)) {
            ++at;
        } else if (const std::size_t length = no_break_space(at, end)) {
            at += length;
            *no_break = true;
        } else {
            return static_cast<std::size_t>(at - c);
        }
    }
}

// Whether the `length` bytes at `a` spell `b`, letters of either case
// alike.
bool same_letters(const char *a, std::size_t length, const char *b)
{
    if (std::strlen(b) != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The spaces that readers keep in a value, as no whitespace of the locale,
// but that no one sees where they begin or end it, by their UTF-8 bytes.
constexpr struct {
    const char *bytes;
    const char *name;
} kHiddenSpaces[] = {
    {"\xc2\xa0", "U+00A0 NO-BREAK SPACE"},
    {"\xe2\x80\x80", "U+2000 EN QUAD"},
    {"\xe2\x80\x81", "U+2001 EM QUAD"},
    {"\xe2\x80\x82", "U+2002 EN SPACE"},
    {"\xe2\x80\x83", "U+2003 EM SPACE"},
    {"\xe2\x80\x84", "U+2004 THREE-PER-EM SPACE"},
    {"\xe2\x80\x85", "U+2005 FOUR-PER-EM SPACE"},
    {"\xe2\x80\x86", "U+2006 SIX-PER-EM SPACE"},
    {"\xe2\x80\x87", "U+2007 FIGURE SPACE"},
    {"\xe2\x80\x88", "U+2008 PUNCTUATION SPACE"},
    {"\xe2\x80\x89", "U+2009 THIN SPACE"},
    {"\xe2\x80\x8a", "U+200A HAIR SPACE"},
    {"\xe2\x80\x8b", "U+200B ZERO WIDTH SPACE"},
    {"\xe2\x80\xaf", "U+202F NARROW NO-BREAK SPACE"},
    {"\xe2\x81\x9f", "U+205F MEDIUM MATHEMATICAL SPACE"},
    {"\xe2\x81\xa0", "U+2060 WORD JOINER"},
    {"\xe3\x80\x80", "U+3000 IDEOGRAPHIC SPACE"},
    {"\xef\xbb\xbf", "U+FEFF ZERO WIDTH NO-BREAK SPACE"},
};

// The name of the hidden space that begins (or with `at_end`, ends) the
// `length` bytes at `value`, or null.
const char *hidden_space(const char *value, std::size_t length, bool at_end)
{
    // Each of them is past ASCII in every byte, as nearly no value is.
    if (length == 0 || static_cast<unsigned char>(at_end ? value[length - 1] : value[0]) < 0x80) {
        return nullptr;
    }
    for (const auto &space : kHiddenSpaces) {
        const std::size_t size = std::strlen(space.bytes);
        if (length >= size && std::memcmp(at_end ? value + length - size : value, space.bytes, size) == 0) {
            return space.name;
        }
    }
    const char edge = at_end ? value[length - 1] : value[0];
    return static_cast<unsigned char>(edge) == 0xa0 ? "byte 0xa0, Latin-1's NO-BREAK SPACE" : nullptr;
}

// Why the `length` bytes at `start`, a line's examined start, are almost
// an entry line for `key` and are none, or null: a blank or a no-break
// space before the key or the colon, another case, a key without its dot
// or with one too many, '=' or no colon after it.  The bytes that show it
// go to `*shown`, and where the key begins to `*key_at`.
const char *near_miss(const char *start, std::size_t length, const char *key, std::size_t *shown, std::size_t *key_at)
{
    const char *const end = start + length;
    bool no_break_before = false;
    const char *word = start + blanks_at(start, end, &no_break_before);
    const char *word_end = word;
    while (word_end != end && *word_end != ':' && *word_end != '=' && !is_blank(*word_end) &&
           no_break_space(word_end, end) == 0) {
        ++word_end;
    }
    bool no_break_after = false;
    const char *after = word_end + blanks_at(word_end, end, &no_break_after);
    const auto word_length = static_cast<std::size_t>(word_end - word);
    const bool as_key = same_letters(word, word_length, key);
    const bool dotless = key[0] == '.' && same_letters(word, word_length, key + 1);
    const bool dotted = word_length > 0 && word[0] == '.' && same_letters(word + 1, word_length - 1, key);
    if (!as_key && !dotless && !dotted) {
        return nullptr;
    }
    const bool separated = after != end && (*after == ':' || *after == '=');
    *shown = static_cast<std::size_t>((separated ? after + 1 : word_end) - start);
    *key_at = static_cast<std::size_t>(word - start);
    if (word != start) {
        return no_break_before ? "a no-break space begins the line" : "a key begins its line";
    }
    if (separated && *after == '=') {
        return "a colon follows a key, not '='";
    }
    if (!separated) {
        return "a colon follows a key";
    }
    if (after != word_end) {
        return no_break_after ? "a no-break space stands before the colon" : "the colon follows the key at once";
    }
    if (dotless) {
        return "the key begins with a dot";
    }
    if (dotted) {
        return "the key has one dot too many";
    }
    return std::memcmp(word, key, word_length) != 0 ? "keys are matched in their case" : nullptr;
}

// The findings of one file's bytes, line by line, as the readers take it.
class FileCheck {
  public:
    FileCheck(Report &report, const char *path, CheckedEntries *entries)
        : report_(report), path_(path), entries_(entries)
    {
        *entries_ = {};
    }

    void run(const char *data, std::size_t size)
    {
        if (size == 0) {
            report_.add(path_, kWhole, Finding::empty, {"empty"});
        }
        std::size_t number = 0;
        for (std::size_t at = 0; at < size;) {
            const char *start = data + at;
            const auto *line_feed = static_cast<const char *>(std::memchr(start, '\n', size - at));
            const std::size_t length = line_feed != nullptr ? static_cast<std::size_t>(line_feed - start) : size - at;
            line(start, length, ++number);
            at += length + (line_feed != nullptr ? 1 : 0);
        }
        for (std::size_t i = 0; i < kEntryCount; ++i) {
            if (entries_->lines[i] == 0 && kEntryKinds[i].required) {
                missing(i);
            }
        }
    }

  private:
    // Where a line nearly is the entry of a key.
    struct NearMiss {
        const char *start;
        std::size_t length;
        std::size_t line;
    };

    // A line of `length` bytes, its line feed left out, of which readers
    // examine the first kLineLimit.
    void line(const char *start, std::size_t length, std::size_t number)
    {
        const std::size_t examined = std::min(length, kLineLimit);
        if (number == 1 && length >= 3 && std::memcmp(start, kByteOrderMark, 3) == 0) {
            byte_order_mark(start, examined);
        }
        if (!cr_reported_) {
            carriage_returns(start, length, number);
        }
        bool is_entry = false;
        for (std::size_t i = 0; i < kEntryCount; ++i) {
            if (pkg_reader::begins_entry(start, examined, kEntryKinds[i].key)) {
                is_entry = true;
                entry_line(i, start, length, examined, number);
            }
        }
        for (std::size_t i = 0; i < kEntryCount && !is_entry; ++i) {
            std::size_t shown = 0;
            std::size_t key_at = 0;
            if (near_misses_[i].line == 0 &&
                near_miss(start, examined, kEntryKinds[i].key, &shown, &key_at) != nullptr) {
                near_misses_[i] = {start, examined, number};
                break;
            }
        }
        // Another reader, which cuts a long line into pieces of the
        // examined length, takes each piece for a line.
        for (std::size_t piece = kLineLimit; piece < length; piece += kLineLimit) {
            past_the_limit(start + piece, std::min(length - piece, kLineLimit), piece, number);
        }
    }

    void byte_order_mark(const char *start, std::size_t examined)
    {
        const EntryKind *hidden = nullptr;
        for (const EntryKind &kind : kEntryKinds) {
            if (pkg_reader::begins_entry(start + 3, examined - 3, kind.key)) {
                hidden = &kind;
            }
        }
        if (hidden == nullptr) {
            report_.add(path_, kWhole, Finding::byte_order_mark, {"a UTF-8 byte-order mark begins the file"});
        } else {
            report_.add(path_, kWhole, Finding::byte_order_mark,
                        {"a UTF-8 byte-order mark begins the file and hides the ", hidden->key,
                         " entry of line 1 from readers"});
        }
    }

    // A carriage return that a byte other than whitespace follows on its
    // line ends a line for whoever wrote it, and for no reader.
    void carriage_returns(const char *start, std::size_t length, std::size_t number)
    {
        const char *const end = start + length;
        for (const char *c = start; c != end; ++c) {
            const char *rest = c + 1;
            const char *rest_end = end;
            if (*c != '\r' || rest == end) {
                continue;
            }
            pkg_reader::trim(&rest, &rest_end);
            if (rest == c + 1) {
                cr_reported_ = true;
                report_.add(path_, {number, 1}, Finding::cr_line_ends,
                            {"a carriage return without a line feed ends a line: readers take what follows for more "
                             "of line ",
                             decimal(number)});
                return;
            }
        }
    }

    // An entry line of key `i`: the first, whose value readers take, or a
    // second, which they never see.
    void entry_line(std::size_t i, const char *start, std::size_t length, std::size_t examined, std::size_t number)
    {
        const char *key = kEntryKinds[i].key;
        if (entries_->lines[i] != 0) {
            report_.add(path_, {number, 1}, Finding::duplicate_entry,
                        {"a second ", key, " entry, which readers never see: the first is on line ",
                         decimal(entries_->lines[i])});
            return;
        }
        entries_->lines[i] = number;
        const std::size_t key_length = std::strlen(key);
        std::size_t read_length = 0;
        const char *read = pkg_reader::entry_value(start, examined, key_length, &read_length);
        const Place at_value = {number, static_cast<std::size_t>(read - start) + 1};
        entries_->columns[i] = at_value.column;
        // The value as it was written: the whole rest of the line.
        const char *written_begin = start + key_length + 1;
        const char *written_end = start + length;
        pkg_reader::trim(&written_begin, &written_end);
        if (read_length != static_cast<std::size_t>(written_end - written_begin) ||
            std::memcmp(read, written_begin, read_length) != 0) {
            if (std::memchr(start + key_length + 1, '\0', examined - key_length - 1) != nullptr) {
                report_.add(
                    path_, at_value, Finding::value_ends_at_nul,
                    {"the value of ", key, " ends at a NUL byte: readers see ", decimal(read_length), " bytes of it"});
            } else {
                report_.add(path_, at_value, Finding::value_cut,
                            {"the value of ", key, " is cut to ", decimal(read_length),
                             " bytes: readers read the first ", decimal(kLineLimit),
                             " bytes of a line, and this one has ", decimal(length)});
            }
        }
        char *value = entries_->values[i];
        std::memcpy(value, read, read_length);
        value[read_length] = '\0';
        check_value(i, value, at_value);
    }

    // What the readers give for entry `i`, at `at` in the file, holds that
    // a script, dpkg or a person would not take.
    void check_value(std::size_t i, const char *value, Place at)
    {
        const char *key = kEntryKinds[i].key;
        const std::size_t length = std::strlen(value);
        if (length == 0) {
            if (kEntryKinds[i].rule == ValueRule::version) {
                report_.add(path_, at, Finding::bad_version,
                            {quoted(value), " is no version, as dpkg says: version string is empty"});
            } else {
                report_.add(path_, at, Finding::empty_value, {"the value of ", key, " is empty"});
            }
            return;
        }
        if (has_control_byte(value, length)) {
            report_.add(path_, at, Finding::control_character,
                        {"the value of ", key, " holds a control character, which --format refuses"});
        }
        if (!is_utf8(value)) {
            report_.add(path_, at, Finding::not_utf8, {"the value of ", key, " is not valid UTF-8"});
        }
        for (const bool at_end : {false, true}) {
            if (const char *space = hidden_space(value, length, at_end)) {
                report_.add(path_, at, Finding::invisible_space,
                            {"the value of ", key, at_end ? " ends with " : " begins with ", space,
                             ", which readers keep and no one sees"});
            }
        }
        if (kEntryKinds[i].rule == ValueRule::version) {
            Version version{};
            const char *why = nullptr;
            const VersionSyntax syntax = parse_version(value, &version, &why);
            if (syntax != VersionSyntax::good) {
                const bool refused = syntax == VersionSyntax::refused;
                report_.add(
                    path_, at, refused ? Finding::bad_version : Finding::version_warning,
                    {quoted(value), refused ? " is no version, as dpkg says: " : " is a version dpkg warns of: ", why});
            }
        }
    }

    // A piece of a long line, `offset` bytes into it, that begins with a
    // key and its colon, where no entry of that key came before: another
    // reader would take it for the entry.
    void past_the_limit(const char *start, std::size_t length, std::size_t offset, std::size_t number)
    {
        for (std::size_t i = 0; i < kEntryCount; ++i) {
            const char *key = kEntryKinds[i].key;
            if (entries_->lines[i] == 0 && pkg_reader::begins_entry(start, length, key)) {
                report_.add(path_, {number, offset + 1}, Finding::key_past_limit,
                            {quoted(start, std::strlen(key) + 1), " at byte ", decimal(offset + 1),
                             " is never read: readers read the first ", decimal(kLineLimit), " bytes of a line"});
            }
        }
    }

    // No entry of key `i`: an error at line 1, and what nearly is one, if a
    // line is, at its own line.
    void missing(std::size_t i)
    {
        const char *key = kEntryKinds[i].key;
        report_.add(path_, kWhole, Finding::missing_entry, {"no ", key, " entry"});
        const NearMiss &miss = near_misses_[i];
        if (miss.line != 0) {
            std::size_t shown = 0;
            std::size_t key_at = 0;
            const char *why = near_miss(miss.start, miss.length, key, &shown, &key_at);
            report_.add(path_, {miss.line, key_at + 1}, Finding::near_miss,
                        {quoted(miss.start, shown), " is no ", key, " entry: ", why});
        }
    }

    Report &report_;
    const char *path_;
    CheckedEntries *entries_;
    NearMiss near_misses_[kEntryCount] = {};
    bool cr_reported_ = false;
};

} // namespace

void check_contents(const char *data, std::size_t size, const char *path, Report &report, CheckedEntries *entries)
{
    FileCheck(report, path, entries).run(data, size);
}

} // namespace pkginfo
