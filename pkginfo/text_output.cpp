#include "text_output.h"

#include <cstring>
#include <langinfo.h>
#include <unistd.h>

namespace pkginfo {

namespace {

void put_hex_escape(unsigned char byte, std::FILE *out)
{
    std::fprintf(out, "\\x%02x", byte);
}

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

bool is_c0_or_del(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7f;
}

// The controls that reorder the text around them on a terminal that
// follows the bidirectional algorithm.
bool is_bidirectional_control(unsigned code_point)
{
    return (code_point >= 0x202a && code_point <= 0x202e) || (code_point >= 0x2066 && code_point <= 0x2069);
}

// The bytes at `text` that a terminal takes as one: a byte, or in UTF-8 a
// sequence; and whether they are a control it would obey.  In UTF-8, C1
// controls are two-byte sequences, and a byte that begins no sequence is
// shown as a replacement; elsewhere the bytes 0x80 to 0x9f are the C1
// controls themselves.
struct TerminalUnit {
    std::size_t length;
    bool control;
};

TerminalUnit terminal_unit(const unsigned char *text, bool utf8)
{
    if (is_c0_or_del(*text) || (!utf8 && *text >= 0x80 && *text <= 0x9f)) {
        return {1, true};
    }
    if (!utf8 || *text < 0x80) {
        return {1, false};
    }
    const Utf8Sequence sequence = decode_utf8(text);
    return {sequence.length, sequence.valid && ((sequence.length == 2 && sequence.code_point <= 0x9f) ||
                                                is_bidirectional_control(sequence.code_point))};
}

bool utf8_codeset()
{
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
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

void put_shell_quoted(const char *text, bool escape, std::FILE *out)
{
    const bool utf8 = escape && utf8_codeset();
    bool quoted = false; // within '...'
    const auto *c = reinterpret_cast<const unsigned char *>(text);
    while (*c != '\0') {
        const TerminalUnit unit = escape ? terminal_unit(c, utf8) : TerminalUnit{1, false};
        if (unit.control) {
            // Outside the quotes, as $'\ooo', which shows the bytes.
            std::fputs(quoted ? "'$'" : "$'", out);
            for (std::size_t i = 0; i < unit.length; ++i) {
                std::fprintf(out, "\\%03o", c[i]);
            }
            std::fputc('\'', out);
            quoted = false;
        } else {
            if (!quoted) {
                std::fputc('\'', out);
                quoted = true;
            }
            for (std::size_t i = 0; i < unit.length; ++i) {
                if (c[i] == '\'') {
                    std::fputs("'\\''", out);
                } else {
                    std::fputc(c[i], out);
                }
            }
        }
        c += unit.length;
    }
    if (quoted) {
        std::fputc('\'', out);
    } else if (c == reinterpret_cast<const unsigned char *>(text)) {
        std::fputs("''", out);
    }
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
    // controls: there, every character past ASCII is escaped.
    const bool utf8 = escape && utf8_codeset();
    std::fputc('"', out);
    const auto *c = reinterpret_cast<const unsigned char *>(text);
    while (*c != '\0') {
        // Printable ASCII but the quote and the backslash goes out as it
        // is, a run at a time: most values are nothing else.
        const unsigned char *run = c;
        while (*c >= 0x20 && *c < 0x7f && *c != '"' && *c != '\\') {
            ++c;
        }
        std::fwrite(run, 1, static_cast<std::size_t>(c - run), out);
        if (*c == '\0') {
            break;
        }
        if (const char *short_escape = short_json_escape(*c)) {
            std::fputs(short_escape, out);
            ++c;
        } else if (*c < 0x20 || (escape && *c == 0x7f)) {
            put_json_escape(*c, out);
            ++c;
        } else if (*c < 0x80) {
            std::fputc(*c, out);
            ++c;
        } else {
            const Utf8Sequence sequence = decode_utf8(c);
            if (sequence.valid && escape && (!utf8 || terminal_unit(c, true).control)) {
                put_json_escape(sequence.code_point, out);
            } else if (sequence.valid) {
                std::fwrite(c, 1, sequence.length, out);
            } else {
                std::fputs("\\ufffd", out);
            }
            c += sequence.length;
        }
    }
    std::fputc('"', out);
}

void put_for_people(const char *text, bool escape, std::FILE *out)
{
    if (!escape) {
        std::fputs(text, out);
        return;
    }
    const bool utf8 = utf8_codeset();
    const auto *c = reinterpret_cast<const unsigned char *>(text);
    while (*c != '\0') {
        const TerminalUnit unit = terminal_unit(c, utf8);
        for (std::size_t i = 0; i < unit.length; ++i) {
            if (unit.control) {
                put_hex_escape(c[i], out);
            } else {
                std::fputc(c[i], out);
            }
        }
        c += unit.length;
    }
}

bool escapes_for(std::FILE *out)
{
    return isatty(fileno(out)) != 0;
}

void complain(const char *format, const char *data, const char *detail)
{
    // A long datum keeps its start and its end, where a path's file name is.
    constexpr std::size_t kKept = 512;
    char shown[2 * kKept + 4];
    const std::size_t length = std::strlen(data);
    if (length >= sizeof shown) {
        std::memcpy(shown, data, kKept);
        std::memcpy(shown + kKept, "...", 3);
        std::memcpy(shown + kKept + 3, data + length - kKept, kKept);
        shown[2 * kKept + 3] = '\0';
        data = shown;
    }
    // The formats are the command's own, short; details are reasons and keys.
    char message[sizeof shown + 512];
    std::snprintf(message, sizeof message, format, data, detail); // NOLINT(clang-diagnostic-format-nonliteral)
    // Where stderr shares stdout's file, the message starts a line of its
    // own: stdout holds whole lines whenever a message comes.
    std::fflush(stdout);
    std::fputs("pkginfo: ", stderr);
    put_for_people(message, escapes_for(stderr), stderr);
    std::fputc('\n', stderr);
}

} // namespace pkginfo
