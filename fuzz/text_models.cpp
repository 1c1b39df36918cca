#include "text_models.h"

#include <cstdlib>

namespace {

// Unicode's Table 3-7, the well-formed byte sequences: for a lead byte, the
// number of bytes and the range of the second one (the others are 80..BF).
struct Form {
    unsigned char lead_low, lead_high;
    std::size_t length;
    unsigned char second_low, second_high;
};
// Lead bytes 80..c1 and f5..ff are in no row, so they never start a sequence. The narrowed second
// bytes shut out overlong forms (e0, f0), surrogates (ed) and values past U+10FFFF (f4).
constexpr Form kForms[] = {
    {0x00, 0x7f, 1, 0, 0},       {0xc2, 0xdf, 2, 0x80, 0xbf}, {0xe0, 0xe0, 3, 0xa0, 0xbf},
    {0xe1, 0xec, 3, 0x80, 0xbf}, {0xed, 0xed, 3, 0x80, 0x9f}, {0xee, 0xef, 3, 0x80, 0xbf},
    {0xf0, 0xf0, 4, 0x90, 0xbf}, {0xf1, 0xf3, 4, 0x80, 0xbf}, {0xf4, 0xf4, 4, 0x80, 0x8f},
};

// Gives -1 for a non-digit, which callers must test before converting the result to unsigned.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads the four hex digits at `text[at]` into `*value`.
bool four_hex(const std::string &text, std::size_t at, unsigned *value)
{
    *value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        if (i >= text.size() || hex_digit(text[i]) < 0) {
            return false;
        }
        *value = *value * 16 + static_cast<unsigned>(hex_digit(text[i]));
    }
    return true;
}

// The escape of $'...' at `text[*at]`, past its backslash, appended to
// `word`.
void ansi_c_escape(const std::string &text, std::size_t *at, std::string *word)
{
    // The caller must have checked that a character follows the backslash; nothing here tests *at
    // before this read.
    const char c = text[*at];
    const char *letters = "abefnrtv";
    const char *bytes = "\a\b\x1b\f\n\r\t\v";
    for (int i = 0; letters[i] != '\0'; ++i) {
        if (c == letters[i]) {
            *word += bytes[i];
            ++*at;
            return;
        }
    }
    if (c >= '0' && c <= '7') {
        // One to three octal digits, of which the low eight bits are kept: \101 gives 65, 'A',
        // while \777 is 511 and gives 0xff.
        unsigned value = 0;
        for (int digits = 0; digits < 3 && *at < text.size() && text[*at] >= '0' && text[*at] <= '7'; ++digits) {
            value = value * 8 + static_cast<unsigned>(text[(*at)++] - '0');
        }
        *word += static_cast<char>(value & 0xff);
        return;
    }
    if (c == 'x') {
        unsigned value = 0;
        ++*at;
        for (int digits = 0; digits < 2 && *at < text.size() && hex_digit(text[*at]) >= 0; ++digits) {
            value = value * 16 + static_cast<unsigned>(hex_digit(text[(*at)++]));
        }
        *word += static_cast<char>(value);
        return;
    }
    // \\, \', \" and \? stand for themselves; so, kept whole, does any other.
    if (c != '\\' && c != '\'' && c != '"' && c != '?') {
        *word += '\\';
    }
    *word += c;
    ++*at;
}

} // namespace

std::vector<char32_t> model_utf8_decode(const std::string &bytes, bool *valid)
{
    std::vector<char32_t> code_points;
    *valid = true;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const Form *form = nullptr;
        // The rows do not overlap, so at most one matches and going on after a match cannot
        // replace it.
        for (const Form &candidate : kForms) {
            form = lead >= candidate.lead_low && lead <= candidate.lead_high ? &candidate : form;
        }
        if (form == nullptr) {
            code_points.push_back(0xfffd);
            *valid = false;
            ++at;
            continue;
        }
        // The mask drops the length bits of the lead: 0x1f, 0x0f or 0x07 for 2, 3 or 4 bytes. For
        // e2 82 ac the value goes 0x2, 0x82, 0x20ac.
        char32_t value = form->length == 1 ? lead : lead & (0xff >> (form->length + 1));
        std::size_t taken = 1;
        for (; taken < form->length && at + taken < bytes.size(); ++taken) {
            const auto next = static_cast<unsigned char>(bytes[at + taken]);
            const unsigned char low = taken == 1 ? form->second_low : 0x80;
            const unsigned char high = taken == 1 ? form->second_high : 0xbf;
            if (next < low || next > high) {
                break;
            }
            value = (value << 6) | (next & 0x3f);
        }
        // Cut short by a bad byte or by the end of the input. The bad byte is not counted in
        // `taken`, so it is read again as a possible lead: e2 82 41 gives U+FFFD and then 'A'.
        if (taken < form->length) {
            code_points.push_back(0xfffd);
            *valid = false;
        } else {
            code_points.push_back(value);
        }
        at += taken;
    }
    return code_points;
}

std::string model_utf8_encode(const std::vector<char32_t> &code_points)
{
    std::string bytes;
    for (const char32_t c : code_points) {
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xc0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xe0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            bytes += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            bytes += static_cast<char>(0xf0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            bytes += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return bytes;
}

bool model_json_string(const std::string &json, std::string *value)
{
    // Checked up front, so that the loop below can copy bytes from 0x80 up as they are; none of
    // them can be mistaken for a quote or a backslash.
    bool valid = false;
    model_utf8_decode(json, &valid);
    if (!valid || json.size() < 2 || json[0] != '"') {
        return false;
    }
    std::string decoded;
    std::size_t at = 1;
    while (at < json.size() && json[at] != '"') {
        const auto c = static_cast<unsigned char>(json[at]);
        if (c < 0x20) {
            return false;
        }
        if (c != '\\') {
            decoded += json[at++];
            continue;
        }
        if (at + 1 >= json.size()) {
            return false;
        }
        const char escaped = json[at + 1];
        // Paired by position with `to`, so the two must stay in step.
        const std::string from = "\"\\/bfnrt";
        const std::string to = "\"\\/\b\f\n\r\t";
        if (from.find(escaped) != std::string::npos) {
            decoded += to[from.find(escaped)];
            at += 2;
            continue;
        }
        unsigned unit = 0;
        // A low surrogate is refused here because a valid one is consumed together with the high
        // one before it.
        if (escaped != 'u' || !four_hex(json, at + 2, &unit) || (unit >= 0xdc00 && unit <= 0xdfff)) {
            return false;
        }
        at += 6;
        if (unit >= 0xd800 && unit <= 0xdbff) {
            unsigned low = 0;
            // four_hex has found its digits, so `at` is at most json.size() and compare cannot
            // throw.
            if (json.compare(at, 2, "\\u") != 0 || !four_hex(json, at + 2, &low) || low < 0xdc00 || low > 0xdfff) {
                return false;
            }
            at += 6;
            unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
        }
        decoded += model_utf8_encode({unit});
    }
    // Refuses both ways of ending wrongly: no closing quote, where `at` equals the size, and text
    // after the quote.
    if (at + 1 != json.size()) {
        return false;
    }
    *value = decoded;
    return true;
}

bool model_shell_word(const std::string &text, std::size_t *at, std::string *word)
{
    word->clear();
    // Each quoted part is consumed whole below, so only blanks outside quotes are seen here: a'b
    // c'd is the one word "ab cd". A blank at the start gives an empty word and leaves *at
    // unmoved.
    while (*at < text.size() && text[*at] != ' ' && text[*at] != '\t' && text[*at] != '\n') {
        const char c = text[*at];
        if (c == '\'') {
            const std::size_t close = text.find('\'', *at + 1);
            if (close == std::string::npos) {
                return false;
            }
            *word += text.substr(*at + 1, close - *at - 1);
            *at = close + 1;
        } else if (c == '$' && *at + 1 < text.size() && text[*at + 1] == '\'') {
            *at += 2;
            while (*at < text.size() && text[*at] != '\'') {
                // An escaped quote is consumed with its backslash, so it does not end the loop.
                if (text[*at] == '\\' && *at + 1 < text.size()) {
                    ++*at;
                    ansi_c_escape(text, at, word);
                } else {
                    *word += text[(*at)++];
                }
            }
            if (*at == text.size()) {
                return false;
            }
            ++*at;
        } else if (c == '"') {
            ++*at;
            while (*at < text.size() && text[*at] != '"') {
                // Before any other character the backslash is kept: "a\nb" in double quotes yields
                // all four characters.
                if (text[*at] == '\\' && *at + 1 < text.size() &&
                    std::string("\"\\$`").find(text[*at + 1]) != std::string::npos) {
                    ++*at;
                }
                *word += text[(*at)++];
            }
            if (*at == text.size()) {
                return false;
            }
            ++*at;
        } else if (c == '\\' && *at + 1 < text.size()) {
            *word += text[*at + 1];
            *at += 2;
        } else {
            *word += c;
            ++*at;
        }
    }
    return true;
}

bool model_never_raw(char32_t code_point)
{
    // Line feed and tab fall under the first range too.
    return code_point < 0x20 || (code_point >= 0x7f && code_point <= 0x9f) || code_point == 0x061c ||
           code_point == 0x200e || code_point == 0x200f || (code_point >= 0x202a && code_point <= 0x202e) ||
           (code_point >= 0x2066 && code_point <= 0x2069);
}
