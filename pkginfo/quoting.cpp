#include "quoting.h"

#include "standard_output.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cuchar>
#include <cwchar>
#include <cwctype>
#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

namespace pkginfo {

namespace {

// The UTF-8 sequence at the start of `text`: its length and, if it is well
// formed, its code point.  An ill-formed one (a stray or cut sequence, an
// overlong form, a surrogate, past U+10FFFF) has the length of its longest
// start that could begin a sequence, at least 1: the bytes one
// replacement character stands for.
struct Utf8Sequence {
    std::size_t length;
    bool valid;
    unsigned code_point;
};

Utf8Sequence decode_utf8(const unsigned char *text)
{
    const unsigned char lead = text[0];
    if (lead < 0x80) {
        return {1, true, lead};
    }
    std::size_t length = 0;
    unsigned value = 0;
    // The range of the second byte; later ones are 0x80 to 0xbf.
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, value = lead & 0x1fU;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, value = lead & 0x0fU;
        low = lead == 0xe0 ? 0xa0 : 0x80;  // no overlong form
        high = lead == 0xed ? 0x9f : 0xbf; // no surrogate
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, value = lead & 0x07U;
        low = lead == 0xf0 ? 0x90 : 0x80;  // no overlong form
        high = lead == 0xf4 ? 0x8f : 0xbf; // nothing past U+10FFFF
    } else {
        return {1, false, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (text[i] < low || text[i] > high) {
            return {i, false, 0};
        }
        value = (value << 6) | (text[i] & 0x3fU);
        low = 0x80;
        high = 0xbf;
    }
    return {length, true, value};
}

// Unicode's bidirectional controls, which reorder the text around them on
// a terminal that follows the bidirectional algorithm, although the C
// library calls them printable.
bool is_bidirectional_control(char32_t code_point)
{
    return code_point == 0x061c || code_point == 0x200e || code_point == 0x200f ||
           (code_point >= 0x202a && code_point <= 0x202e) || (code_point >= 0x2066 && code_point <= 0x2069);
}

// The bytes at `text`, of which `left` remain, that a terminal takes as
// one character, and whether it shows them as they are.  As in GNU ls: in
// a codeset of one byte a character, a byte the locale calls printable;
// otherwise a printable character, each byte that begins none alone, and
// a sequence cut by the end of the text as a whole.
struct TerminalUnit {
    std::size_t length;
    bool shown;
};

TerminalUnit terminal_unit(const unsigned char *text, std::size_t left)
{
    if (*text < 0x80) {
        return {1, std::isprint(*text) != 0};
    }
    // A codeset of one byte a character may have bidirectional marks too
    // (CP1255's LRM and RLM), which the byte's character tells.  Some
    // bytes have none alone (CP1255's letters, which a point may follow).
    if (MB_CUR_MAX == 1) {
        const std::wint_t character = std::btowc(*text);
        const bool bidirectional = character != WEOF && is_bidirectional_control(static_cast<char32_t>(character));
        return {1, std::isprint(*text) != 0 && !bidirectional};
    }
    std::mbstate_t state{};
    char32_t code_point = 0;
    const std::size_t length = std::mbrtoc32(&code_point, reinterpret_cast<const char *>(text),
                                             std::min<std::size_t>(left, MB_CUR_MAX), &state);
    if (length == static_cast<std::size_t>(-2)) {
        return {left, false};
    }
    if (length == 0 || length > left) {
        return {1, false};
    }
    return {length, std::iswprint(code_point) != 0 && !is_bidirectional_control(code_point)};
}

bool utf8_codeset()
{
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// Whether a message needs `text` quoted, as coreutils judges a name in
// one: empty, holding a character the terminal is not shown, one the
// shell takes as special (# and ~ at the start, { and } alone), or a colon,
// which would blur where the name ends before "NAME: reason".
bool needs_quotes(const unsigned char *text, std::size_t length)
{
    if (length == 0 || (length == 1 && (*text == '{' || *text == '}')) || *text == '#' || *text == '~') {
        return true;
    }
    for (std::size_t at = 0; at < length;) {
        const TerminalUnit unit = terminal_unit(text + at, length - at);
        if (!unit.shown || std::strchr(" !\"$&'()*:;<=>?[\\^`|", text[at]) != nullptr) {
            return true;
        }
        at += unit.length;
    }
    return false;
}

// Writes `byte` as C escapes it, as $'...' reads it back: \n, \t and the
// other letters, \ooo for the rest.
void put_c_escape(unsigned char byte, std::FILE *out)
{
    char letter = '\0';
    switch (byte) {
    case '\a':
        letter = 'a';
        break;
    case '\b':
        letter = 'b';
        break;
    case '\f':
        letter = 'f';
        break;
    case '\n':
        letter = 'n';
        break;
    case '\r':
        letter = 'r';
        break;
    case '\t':
        letter = 't';
        break;
    case '\v':
        letter = 'v';
        break;
    default:
        std::fprintf(out, "\\%03o", byte);
        return;
    }
    std::fprintf(out, "\\%c", letter);
}

// Writes `text` as a word for the shell: between single quotes, unless
// neither `always` nor the text asks for them, and with `escape`, what a
// terminal would not show as it is outside them as $'\ooo'.
void put_shell_word(const char *text, bool always, bool escape, std::FILE *out)
{
    const auto *c = reinterpret_cast<const unsigned char *>(text);
    std::size_t left = std::strlen(text);
    if (!always && !needs_quotes(c, left)) {
        std::fputs(text, out);
        return;
    }
    if (left == 0) {
        std::fputs("''", out);
        return;
    }
    bool quoted = false;  // within '...'
    bool escaped = false; // within $'...'
    while (left > 0) {
        const TerminalUnit unit = escape ? terminal_unit(c, left) : TerminalUnit{1, true};
        if (!(unit.shown ? quoted : escaped)) {
            if (quoted || escaped) {
                std::fputc('\'', out);
            }
            std::fputs(unit.shown ? "'" : "$'", out);
            quoted = unit.shown;
            escaped = !unit.shown;
        }
        for (std::size_t i = 0; i < unit.length; ++i) {
            if (!unit.shown) {
                put_c_escape(c[i], out);
            } else if (c[i] == '\'') {
                std::fputs("'\\''", out);
            } else {
                std::fputc(c[i], out);
            }
        }
        c += unit.length;
        left -= unit.length;
    }
    std::fputc('\'', out);
}

// Writes the code point `code_point` as JSON's \u escape, a surrogate pair
// past U+FFFF.
void put_json_escape(unsigned code_point, std::FILE *out)
{
    if (code_point > 0xffff) {
        code_point -= 0x10000;
        std::fprintf(out, "\\u%04x\\u%04x", 0xd800 + (code_point >> 10), 0xdc00 + (code_point & 0x3ffU));
    } else {
        std::fprintf(out, "\\u%04x", code_point);
    }
}

// JSON's two-character escape of `byte`, if it has one.
const char *short_json_escape(unsigned char byte)
{
    switch (byte) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    case '\r':
        return "\\r";
    default:
        return nullptr;
    }
}

} // namespace

void load_locale()
{
    // A plain static, not an initialised one, whose guard would need the
    // C++ runtime.
    static bool loaded;
    if (!loaded) {
        std::setlocale(LC_CTYPE, "");
        loaded = true;
    }
}

bool locale_changes_output()
{
    const char *name = nullptr;
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(variable);
        if (name != nullptr && *name != '\0') {
            break;
        }
    }
    if (name == nullptr || *name == '\0' || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) {
        return false;
    }
    const char *codeset = std::strchr(name, '.');
    const bool utf8 =
        codeset != nullptr && (strncasecmp(codeset, ".UTF-8", 6) == 0 || strncasecmp(codeset, ".utf8", 5) == 0);
    return !utf8 || output_is_terminal();
}

void put_shell_quoted(const char *text, bool escape, std::FILE *out)
{
    put_shell_word(text, true, escape, out);
}

void put_shell_assignment(const char *variable, const char *value, bool escape, char end, std::FILE *out)
{
    std::fputs(variable, out);
    std::fputc('=', out);
    put_shell_quoted(value, escape, out);
    std::fputc(end, out);
}

void put_json_string(const char *text, bool escape, std::FILE *out)
{
    // A terminal in another codeset than UTF-8 takes bytes of UTF-8 for
    // other characters, controls among them: there, every character past
    // ASCII is escaped.
    const bool utf8 = escape && utf8_codeset();
    // The unlocked forms: the command has one thread, and a listing puts
    // several pieces a field.
    fputc_unlocked('"', out);
    const auto *c = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *const end = c + std::strlen(text);
    while (c != end) {
        // Printable ASCII but the quote and the backslash goes out as it
        // is, a run at a time: most values are nothing else.
        const unsigned char *run = c;
        while (*c >= 0x20 && *c < 0x7f && *c != '"' && *c != '\\') {
            ++c;
        }
        fwrite_unlocked(run, 1, static_cast<std::size_t>(c - run), out);
        if (c == end) {
            break;
        }
        if (const char *short_escape = short_json_escape(*c)) {
            fputs_unlocked(short_escape, out);
            ++c;
        } else if (*c < 0x20 || (escape && *c == 0x7f)) {
            put_json_escape(*c, out);
            ++c;
        } else if (*c < 0x80) {
            fputc_unlocked(*c, out);
            ++c;
        } else {
            const Utf8Sequence sequence = decode_utf8(c);
            if (sequence.valid && escape && (!utf8 || !terminal_unit(c, static_cast<std::size_t>(end - c)).shown)) {
                put_json_escape(sequence.code_point, out);
            } else if (sequence.valid) {
                fwrite_unlocked(c, 1, sequence.length, out);
            } else {
                fputs_unlocked("\\ufffd", out);
            }
            c += sequence.length;
        }
    }
    fputc_unlocked('"', out);
}

void put_text(const char *text, bool escape, std::FILE *out)
{
    if (!escape) {
        std::fputs(text, out);
        return;
    }
    const auto *c = reinterpret_cast<const unsigned char *>(text);
    for (std::size_t left = std::strlen(text); left > 0;) {
        const TerminalUnit unit = terminal_unit(c, left);
        for (std::size_t i = 0; i < unit.length; ++i) {
            if (unit.shown) {
                std::fputc(c[i], out);
            } else {
                std::fprintf(out, "\\x%02x", c[i]);
            }
        }
        c += unit.length;
        left -= unit.length;
    }
}

void put_in_line(const char *text, bool escape, std::FILE *out)
{
    if (escape) {
        put_text(text, true, out);
        return;
    }
    for (const char *c = text; *c != '\0'; ++c) {
        if (has_control_byte(c, 1)) {
            std::fprintf(out, "\\x%02x", static_cast<unsigned char>(*c));
        } else {
            std::fputc(*c, out);
        }
    }
}

void put_name(const char *text, bool always, std::FILE *out)
{
    put_shell_word(text, always, true, out);
}

bool is_utf8(const char *text)
{
    for (const auto *c = reinterpret_cast<const unsigned char *>(text); *c != '\0';) {
        const Utf8Sequence sequence = decode_utf8(c);
        if (!sequence.valid) {
            return false;
        }
        c += sequence.length;
    }
    return true;
}

bool has_control_byte(const char *text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

bool escapes_output()
{
    return output_is_terminal();
}

} // namespace pkginfo
