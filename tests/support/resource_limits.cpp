/*
 * Lifts this process's soft resource limits to what a test needs and leaves the hard ones alone.
 * Both room functions work out a figure and hand it to raise_to, which answers with an empty
 * string or a readable reason; for descriptors the figure starts from a scan of /proc/self/fd. A
 * raised limit stays raised for the rest of the process.
 */
#include "resource_limits.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/resource.h>

namespace {

// Raises the soft limit `resource` to `needed` where the hard one allows.
std::string raise_to(int resource, const char *name, rlim_t needed)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0) {
        return std::string("getrlimit(") + name + "): " + std::strerror(errno);
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed) {
        return {};
    }
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < needed) {
        return std::string(name) + " is " + std::to_string(limit.rlim_max) + " at most here, the test needs " +
               std::to_string(needed);
    }
    limit.rlim_cur = needed;
    if (setrlimit(resource, &limit) != 0) {
        return std::string("setrlimit(") + name + "): " + std::strerror(errno);
    }
    return {};
}

} // namespace

int highest_open_descriptor()
{
    // Those above the limit are not the program's: valgrind keeps its own
    // there.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    DIR *fds = opendir("/proc/self/fd");
    if (fds == nullptr) {
        return -1;
    }
    // The listing's own descriptor shows up in the listing but closes with it, so it is left out.
    const int own = dirfd(fds);
    int highest = -1;
    while (const dirent *entry = readdir(fds)) {
        // The entries "." and ".." parse as 0, which cannot exceed a real descriptor.
        const long fd = std::strtol(entry->d_name, nullptr, 10);
        if (fd != own && static_cast<rlim_t>(fd) < limit.rlim_cur) {
            highest = std::max(highest, static_cast<int>(fd));
        }
    }
    closedir(fds);
    return highest;
}

std::string room_for_descriptors(int count)
{
    const int highest = highest_open_descriptor();
    if (highest < 0) {
        return "cannot list /proc/self/fd";
    }
    // The limit is one past the highest number allowed: with 7 the highest open and 10 wanted, 18
    // leaves room for 8 to 17.
    return raise_to(RLIMIT_NOFILE, "RLIMIT_NOFILE", static_cast<rlim_t>(highest) + 1 + static_cast<rlim_t>(count));
}

std::string room_for_file_size(std::uint64_t bytes)
{
    return raise_to(RLIMIT_FSIZE, "RLIMIT_FSIZE", static_cast<rlim_t>(bytes));
}
