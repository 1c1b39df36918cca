// Fuzz target for the readers: arbitrary file bytes, key and buffer size,
// every result held against the model.
//   input: [key selector] [size low] [size high] [file bytes...]
#include "pkg_utils.h"
#include "reader_model.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kCanary = '\x5a';
constexpr std::size_t kGuard = 64;

// The scratch file the inputs are written to: unlinked as soon as it is
// made, so that nothing is left behind however the run ends, read through
// its descriptor's /proc path, and closed at exit.
int scratch_fd = -1;
char scratch_path[32];

int scratch()
{
    if (scratch_fd < 0) {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pkg_utils_fuzz.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        scratch_fd = mkstemp(name.data());
        if (scratch_fd < 0 || unlink(name.data()) != 0) {
            std::perror("scratch file");
            std::abort();
        }
        std::snprintf(scratch_path, sizeof scratch_path, "/proc/self/fd/%d", scratch_fd);
        std::atexit([] { close(scratch_fd); });
    }
    return scratch_fd;
}

void write_scratch(const uint8_t *data, std::size_t length)
{
    const int fd = scratch();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, length, 0) != static_cast<ssize_t>(length)) {
        std::perror("scratch file");
        std::abort();
    }
}

[[noreturn]] void mismatch(const char *what, const std::string &key, std::size_t size)
{
    std::fprintf(stderr, "fuzz_reader: %s differs from the model (key %s, size %zu)\n", what, key.c_str(), size);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t length)
{
    if (length < 3) {
        return 0;
    }
    static const struct {
        const char *key;
        int (*read)(const char *, char *, size_t);
    } readers[] = {{"Name", pkg_get_name}, {".Version", pkg_get_version}, {".CardTypes", pkg_get_card_types}};
    const auto &reader = readers[data[0] % 3];
    const std::size_t size = (data[1] | (static_cast<std::size_t>(data[2]) << 8)) % 300;
    const std::string contents(reinterpret_cast<const char *>(data + 3), length - 3);
    write_scratch(data + 3, length - 3);

    std::vector<char> buf(size + kGuard, kCanary);
    const int code = reader.read(scratch_path, buf.data(), size);
    const ModelResult want = model_read(contents, reader.key, size);
    if (code != want.code) {
        mismatch("the code", reader.key, size);
    }
    if (size == 0) {
        for (const char byte : buf) {
            if (byte != kCanary) {
                mismatch("an untouched buffer", reader.key, size);
            }
        }
        return 0;
    }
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
