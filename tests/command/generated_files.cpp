/*
 * Builds the bytes of one random file of 1 to 10 lines, each drawn from one of five shapes: a key
 * with a value, a long line with a key buried in it, blanks alone, a value filled up to the
 * 255-byte limit, or raw bytes. The choices come from the caller's generator, which each call
 * advances.
 */
#include "generated_files.h"

#include <iterator>

std::string generated_file(std::mt19937 &random)
{
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    static const char *const kKeys[] = {"Name",
                                        ".Version",
                                        ".CardTypes",
                                        "Version",
                                        "Names",
                                        "name",
                                        " Name",
                                        ".CardType",
                                        "\357\273\277Name", // after a byte-order mark
                                        ".Name",
                                        "Name\xc2\xa0",
                                        ".Version ="};
    // The NUL is built by length, since a string made from a literal would stop at it and be
    // empty. Entries are one or two bytes long, so text() can overshoot its length by one.
    static const std::string kBytes[] = {
        "a",  "Z",    "0",    ".",    ":",    "'",    "\"", "\\", " ", "\t",       "\v",       "\f",
        "\r", "\xa0", "\x85", "\x1b", "\x80", "\xff", "$(", "`",  "=", "\xc3\xa9", "\xc2\xa0", std::string(1, '\0')};
    const auto text = [&](std::size_t length) {
        std::string bytes;
        while (bytes.size() < length) {
            bytes += kBytes[pick(std::size(kBytes))];
        }
        return bytes;
    };
    const auto blanks = [&]() { return std::string(pick(3), " \t\v\f\r"[pick(5)]); };
    std::string file;
    const std::size_t lines = 1 + pick(10);
    for (std::size_t i = 0; i < lines; ++i) {
        switch (pick(7)) {
        case 0:
        case 1:
        case 2:
            // One value in four is drawn at 230 to 269 bytes, which puts lines on both sides of
            // 255.
            file += std::string(kKeys[pick(std::size(kKeys))]) + (pick(8) == 0 ? " :" : ":") + blanks() +
                    text(pick(4) == 0 ? 230 + pick(40) : pick(20)) + blanks();
            break;
        // After 255 fillers the key starts just past the limit, after 254 on the last byte within
        // it.
        case 3:
            // A long line, with a key where its first 255 bytes end.
            file += std::string(255 - pick(2), 'i') + kKeys[pick(3)] + ": fake" + text(pick(600));
            break;
        case 4:
            file += blanks();
            break;
        case 5: {
            // The longest value the line limit lets through, or one byte
            // short of it, of bytes that are no whitespace.
            static const char kSolid[] = "aZ0.:'\"\\$`=\xa0\x80\xff";
            const std::string key = kKeys[pick(3)];
            // For Name this is 250 or 249 bytes, which with the key's 4 and the colon makes 255 or
            // 254.
            std::string value(255 - key.size() - 1 - pick(2), 'e');
            for (char &byte : value) {
                byte = kSolid[pick(sizeof kSolid - 1)];
            }
            file += key + ":" + value + text(pick(20));
            break;
        }
        default:
            file += text(pick(80));
            break;
        }
        // Every line but the last is ended; the last is left open one time in three.
        if (i + 1 < lines || pick(3) != 0) {
            file += pick(3) == 0 ? "\r\n" : "\n";
        }
    }
    return file;
}
