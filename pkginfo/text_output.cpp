#include "text_output.h"

#include <climits>
#include <cstdarg>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

namespace pkginfo {

namespace {

void put_hex_escape(unsigned char byte, std::FILE *out)
{
    std::fprintf(out, "\\x%02x", byte);
}

// Length of the UTF-8 sequence at `text` and its code point, or 0 if the
// bytes there are not one (overlong, a surrogate, past U+10FFFF, cut).
std::size_t utf8_sequence(const unsigned char *text, unsigned *code_point)
{
    const unsigned char lead = text[0];
    std::size_t length = 0;
    unsigned value = 0;
    unsigned minimum = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, value = lead & 0x1fU, minimum = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, value = lead & 0x0fU, minimum = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, value = lead & 0x07U, minimum = 0x10000;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xc0U) != 0x80) {
            return 0;
        }
        value = (value << 6) | (text[i] & 0x3fU);
    }
    if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
        return 0;
    }
    *code_point = value;
    return length;
}

bool is_c0_or_del(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7f;
}

} // namespace

void put_shell_quoted(const char *text, std::FILE *out)
{
    std::fputc('\'', out);
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c == '\'') {
            std::fputs("'\\''", out);
        } else {
            std::fputc(*c, out);
        }
    }
    std::fputc('\'', out);
}

void put_json_string(const char *text, std::FILE *out)
{
    std::fputc('"', out);
    for (const char *c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        switch (byte) {
        case '"':
            std::fputs("\\\"", out);
            break;
        case '\\':
            std::fputs("\\\\", out);
            break;
        case '\n':
            std::fputs("\\n", out);
            break;
        case '\t':
            std::fputs("\\t", out);
            break;
        case '\r':
            std::fputs("\\r", out);
            break;
        default:
            if (byte < 0x20) {
                std::fprintf(out, "\\u%04x", byte);
            } else {
                std::fputc(byte, out);
            }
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
    // In UTF-8, C1 controls are two-byte sequences, and a stray byte of
    // 0x80 to 0x9f is shown as a replacement; elsewhere those bytes are
    // the C1 controls themselves.
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    const auto *c = reinterpret_cast<const unsigned char *>(text);
    while (*c != '\0') {
        if (is_c0_or_del(*c) || (!utf8 && *c >= 0x80 && *c <= 0x9f)) {
            put_hex_escape(*c++, out);
            continue;
        }
        unsigned code_point = 0;
        const std::size_t length = *c >= 0x80 && utf8 ? utf8_sequence(c, &code_point) : 1;
        if (length == 0) {
            std::fputc(*c++, out);
        } else if (length == 2 && code_point <= 0x9f) {
            put_hex_escape(c[0], out);
            put_hex_escape(c[1], out);
            c += 2;
        } else {
            std::fwrite(c, 1, length, out);
            c += length;
        }
    }
}

bool escapes_for(std::FILE *out)
{
    return isatty(fileno(out)) != 0;
}

// printf-style, so that the compiler checks every call's arguments.
void complain(const char *format, ...) // NOLINT(cert-dcl50-cpp)
{
    char message[2 * PATH_MAX];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::fputs("pkginfo: ", stderr);
    put_for_people(message, escapes_for(stderr), stderr);
    std::fputc('\n', stderr);
}

} // namespace pkginfo
