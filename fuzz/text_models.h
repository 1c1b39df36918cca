// Deliberately plain models of how text comes back out of what the command
// writes: a reader of UTF-8, a JSON string parser, sh's quote removal, and
// what a terminal must never be sent.
#ifndef PKG_UTILS_FUZZ_TEXT_MODELS_H
#define PKG_UTILS_FUZZ_TEXT_MODELS_H

#include <cstddef>
#include <string>
#include <vector>

// The code points of `bytes` read as UTF-8, each maximal ill-formed
// subsequence (Unicode's "maximal subpart") as one U+FFFD; whether there
// was none goes to `*valid`.
std::vector<char32_t> model_utf8_decode(const std::string &bytes, bool *valid);

// `code_points` as UTF-8.
std::string model_utf8_encode(const std::vector<char32_t> &code_points);

// The value of the JSON text `json`, which must be one string and nothing
// else, as UTF-8; false where it is no valid JSON string (a raw control
// character, an unknown escape, a lone surrogate, bytes that are not
// UTF-8, anything after the closing quote).
bool model_json_string(const std::string &json, std::string *value);

// The word that sh's quote removal makes of `text` from `*at` to the first
// blank outside quotes, or its end: '...', $'...' with C's escapes, "..."
// and a backslash outside them; `*at` then at the blank.  False where a
// quote is not closed.
bool model_shell_word(const std::string &text, std::size_t *at, std::string *word);

// Whether `code_point` must never reach a terminal raw: a C0 or C1 control,
// DEL, or a bidirectional control.
bool model_never_raw(char32_t code_point);

#endif
