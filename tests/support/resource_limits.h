// Resource limits a test needs: raised to what it needs where the hard
// limit allows, else the reason it cannot run, for GTEST_SKIP.
#ifndef PKG_UTILS_TESTS_RESOURCE_LIMITS_H
#define PKG_UTILS_TESTS_RESOURCE_LIMITS_H

#include <cstdint>
#include <string>

// The highest descriptor open in this process below its limit, or -1 if
// /proc/self/fd cannot be listed.
int highest_open_descriptor();

// Room for `count` more descriptors above every one open now: the empty
// string, or why there is not.
std::string room_for_descriptors(int count);

// Room for files of `bytes` bytes under RLIMIT_FSIZE: the empty string, or
// why there is not.
std::string room_for_file_size(std::uint64_t bytes);

#endif
