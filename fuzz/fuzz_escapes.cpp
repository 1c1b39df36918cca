// Fuzz target for the command's escapes: any bytes as a JSON string, a
// shell word, a name in a message, a value on a terminal and text in a
// line, in the C locale, in C.UTF-8 and in the tests' 8-bit codesets.  A
// JSON string parses back to the bytes, each sequence that is not UTF-8 as
// U+FFFD; a shell word, through sh's quote removal, gives the bytes back;
// what a terminal is sent holds no control character, C1 control or
// bidirectional control raw, read in the terminal's codeset by the C
// library's converter.
//   input: the text (up to a NUL)
#include "quoting.h"
#include "text_models.h"
#include "written.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <string>
#include <vector>

namespace {

[[noreturn]] void mismatch(const char *what, const char *locale, const std::string &text)
{
    std::string hex;
    for (const char byte : text) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(byte));
        hex += digits;
    }
    std::fprintf(stderr, "fuzz_escapes: %s, in %s, for the bytes %s\n", what, locale, hex.c_str());
    std::abort();
}

struct Locale {
    const char *name;
    locale_t handle;
};

// The locales to write in: C and C.UTF-8 always, and the test locales
// where PKGINFO_TEST_LOCPATH names the directory they were built in.  Each
// is loaded by setlocale and copied, as newlocale leaks what LOCPATH names.
const std::vector<Locale> &locales()
{
    static std::vector<Locale> made;
    if (!made.empty()) {
        return made;
    }
    const char *built = std::getenv("PKGINFO_TEST_LOCPATH");
    if (built != nullptr && *built != '\0') {
        setenv("LOCPATH", built, 1);
    }
    for (const char *name : {"C", "C.UTF-8", "pkgtest.ISO-8859-1", "pkgtest.CP1255"}) {
        if (std::setlocale(LC_CTYPE, name) != nullptr) {
            made.push_back({name, duplocale(LC_GLOBAL_LOCALE)});
        } else if (std::strncmp(name, "pkgtest", 7) == 0) {
            std::printf("skipped: the test locale %s, which PKGINFO_TEST_LOCPATH (%s) does not hold\n", name,
                        built != nullptr ? built : "unset");
        } else {
            std::fprintf(stderr, "fuzz_escapes: no locale %s\n", name);
            std::abort();
        }
    }
    std::setlocale(LC_CTYPE, "C");
    std::atexit([] {
        for (const Locale &locale : made) {
            freelocale(locale.handle);
        }
    });
    return made;
}

// The code points of `bytes` in `codeset`, by the C library's converter;
// false where a byte is no character of it.
bool in_codeset(const std::string &bytes, const char *codeset, std::vector<char32_t> *code_points)
{
    iconv_t converter = iconv_open("UCS-4LE", codeset);
    if (converter == reinterpret_cast<iconv_t>(-1)) { // NOLINT(performance-no-int-to-ptr): iconv_open's failure
        std::fprintf(stderr, "fuzz_escapes: no converter from %s\n", codeset);
        std::abort();
    }
    std::vector<char> in(bytes.begin(), bytes.end());
    std::vector<char> out(4 * bytes.size() + 16);
    char *in_at = in.data();
    char *out_at = out.data();
    std::size_t in_left = in.size();
    std::size_t out_left = out.size();
    const bool whole = iconv(converter, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1) &&
                       iconv(converter, nullptr, nullptr, &out_at, &out_left) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    code_points->clear();
    for (const char *c = out.data(); c + 4 <= out_at; c += 4) {
        const auto *unit = reinterpret_cast<const unsigned char *>(c);
        code_points->push_back(unit[0] | (unit[1] << 8) | (unit[2] << 16) | (static_cast<char32_t>(unit[3]) << 24));
    }
    return whole;
}

// Holds what a terminal of `locale` is sent: nothing that must not reach
// it raw.
void hold_terminal(const std::string &out, const Locale &locale, const std::string &text, const char *what)
{
    const char *codeset = nl_langinfo_l(CODESET, locale.handle);
    std::vector<char32_t> code_points;
    bool whole = true;
    if (std::strcmp(codeset, "UTF-8") == 0) {
        code_points = model_utf8_decode(out, &whole);
    } else if (std::strcmp(locale.name, "C") == 0) {
        // ASCII, the C locale's, is no converter's to read.
        for (const char byte : out) {
            whole = whole && static_cast<unsigned char>(byte) < 0x80;
            code_points.push_back(static_cast<unsigned char>(byte));
        }
    } else {
        whole = in_codeset(out, codeset, &code_points);
    }
    if (!whole) {
        mismatch((std::string(what) + " sends a terminal bytes that are no character").c_str(), locale.name, text);
    }
    for (const char32_t c : code_points) {
        if (model_never_raw(c)) {
            mismatch((std::string(what) + " sends a terminal a control raw").c_str(), locale.name, text);
        }
    }
}

// Holds `out`, which must be one shell word, to give `text` back.
void hold_word(const std::string &out, const Locale &locale, const std::string &text, const char *what)
{
    std::size_t at = 0;
    std::string word;
    if (!model_shell_word(out, &at, &word) || at != out.size() || word != text) {
        mismatch((std::string(what) + " does not give the bytes back to sh").c_str(), locale.name, text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t length)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    const std::string text(bytes, strnlen(bytes, length));
    const char *c_text = text.c_str();
    bool valid = false;
    const std::string json_value = model_utf8_encode(model_utf8_decode(text, &valid));
    for (const Locale &locale : locales()) {
        const locale_t previous = uselocale(locale.handle);
        for (const bool escape : {false, true}) {
            std::string value;
            const std::string json = written([&](std::FILE *out) { pkginfo::put_json_string(c_text, escape, out); });
            if (!model_json_string(json, &value) || value != json_value) {
                mismatch(escape ? "a JSON string for a terminal" : "a JSON string", locale.name, text);
            }
            const std::string word = written([&](std::FILE *out) { pkginfo::put_shell_quoted(c_text, escape, out); });
            hold_word(word, locale, text, "a shell word");
            const std::string name = written([&](std::FILE *out) { pkginfo::put_name(c_text, escape, out); });
            hold_word(name, locale, text, "a name in a message");
            hold_terminal(name, locale, text, "a name in a message");
            if (escape) {
                hold_terminal(json, locale, text, "a JSON string");
                hold_terminal(word, locale, text, "a shell word");
            }
        }
        const std::string value = written([&](std::FILE *out) { pkginfo::put_text(c_text, true, out); });
        hold_terminal(value, locale, text, "a value");
        const std::string line = written([&](std::FILE *out) { pkginfo::put_in_line(c_text, true, out); });
        hold_terminal(line, locale, text, "text in a line");
        const std::string piped = written([&](std::FILE *out) { pkginfo::put_in_line(c_text, false, out); });
        for (const char byte : piped) {
            if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) {
                mismatch("text in a line on a pipe holds a control byte", locale.name, text);
            }
        }
        uselocale(previous);
    }
    return 0;
}
