// Fuzz target for the readers: arbitrary file bytes, key and buffer size,
// every result held against the model.
//   input: [key selector] [size low] [size high] [file bytes...]
#include "pkg_utils.h"
#include "reader_model.h"
#include "scratch_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Fills the buffer before the read, so a changed byte outside the reader's bounds shows.
constexpr char kCanary = '\x5a';
constexpr std::size_t kGuard = 64;

[[noreturn]] void mismatch(const char *what, const std::string &key, std::size_t size)
{
    std::fprintf(stderr, "fuzz_reader: %s differs from the model (key %s, size %zu)\n", what, key.c_str(), size);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t length)
{
    // With fewer than three bytes the selectors are incomplete and length - 3 would wrap round;
    // exactly three give an empty file.
    if (length < 3) {
        return 0;
    }
    static const struct {
        const char *key;
        int (*read)(const char *, char *, size_t);
    } readers[] = {{"Name", pkg_get_name}, {".Version", pkg_get_version}, {".CardTypes", pkg_get_card_types}};
    const auto &reader = readers[data[0] % 3];
    // Low byte first, then reduced to 0..299: bytes 0x2d 0x01 make 301, so size 1.
    const std::size_t size = (data[1] | (static_cast<std::size_t>(data[2]) << 8)) % 300;
    const std::string contents(reinterpret_cast<const char *>(data + 3), length - 3);
    const char *scratch_path = write_scratch(data + 3, length - 3);

    // The reader is told only size, so the kGuard bytes after it must keep the canary.
    std::vector<char> buf(size + kGuard, kCanary);
    const int code = reader.read(scratch_path, buf.data(), size);
    const ModelResult want = model_read(contents, reader.key, size);
    if (code != want.code) {
        mismatch("the code", reader.key, size);
    }
    // Size 0 leaves no room even for a terminator, so only the code and an unchanged buffer are
    // checked.
    if (size == 0) {
        for (const char byte : buf) {
            if (byte != kCanary) {
                mismatch("an untouched buffer", reader.key, size);
            }
        }
        return 0;
    }
    // The terminator must be found within size first, or building the string could read past the
    // buffer.
    if (std::memchr(buf.data(), '\0', size) == nullptr || std::string(buf.data()) != want.value) {
        mismatch("the value", reader.key, size);
    }
    for (std::size_t i = size; i < buf.size(); ++i) {
        if (buf[i] != kCanary) {
            mismatch("a byte past size", reader.key, size);
        }
    }
    return 0;
}
