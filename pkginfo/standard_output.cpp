#include "standard_output.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace pkginfo {

namespace {

int first_error;
bool terminal;
// Buffered as stdio buffers descriptor 1, in no memory of the heap's.
char out_buffer[BUFSIZ];

// stdio's write of a cookie stream: all of `buffer`, or what was written
// before a write failed.
ssize_t write_out(void * /*cookie*/, const char *buffer, std::size_t size)
{
    std::size_t written = 0;
    while (written < size) {
        const ssize_t wrote = write(STDOUT_FILENO, buffer + written, size - written);
        if (wrote >= 0) {
            written += static_cast<std::size_t>(wrote);
        } else if (errno != EINTR) {
            first_error = first_error != 0 ? first_error : errno;
            break;
        }
    }
    return static_cast<ssize_t>(written);
}

} // namespace

void open_standard_output()
{
    terminal = isatty(STDOUT_FILENO) != 0;
    const cookie_io_functions_t functions = {nullptr, write_out, nullptr, nullptr};
    std::FILE *out = fopencookie(nullptr, "w", functions);
    if (out == nullptr) {
        return;
    }
    // Lines reach a terminal as they are written, as stdio has it.
    std::setvbuf(out, out_buffer, terminal ? _IOLBF : _IOFBF, sizeof out_buffer);
    stdout = out;
}

bool output_is_terminal()
{
    return terminal;
}

int standard_output_error()
{
    return first_error;
}

} // namespace pkginfo
