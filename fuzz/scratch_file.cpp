/*
 * Keeps one descriptor for the whole process, made by the first write_scratch call and reused by
 * later ones, so each write replaces the contents behind the same path.
 */
#include "scratch_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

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

} // namespace

const char *write_scratch(const uint8_t *data, std::size_t length)
{
    const int fd = scratch();
    // Emptied first, since pwrite alone would leave the tail of a longer earlier input: 3 bytes
    // written over 10 would still read back as 10.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, length, 0) != static_cast<ssize_t>(length)) {
        std::perror("scratch file");
        std::abort();
    }
    return scratch_path;
}
