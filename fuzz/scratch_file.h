// The scratch file a fuzz target writes its input to, for what reads a
// file by its path: unlinked as soon as it is made, so that nothing is left
// behind however the run ends, named by its descriptor's /proc path, and
// closed at exit.
#ifndef PKG_UTILS_FUZZ_SCRATCH_FILE_H
#define PKG_UTILS_FUZZ_SCRATCH_FILE_H

#include <cstddef>
#include <cstdint>

// Makes the scratch file hold the `length` bytes at `data`; its path.
const char *write_scratch(const uint8_t *data, std::size_t length);

#endif
