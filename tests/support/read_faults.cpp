/*
 * Stands in for the C library's read(), shortening or failing reads according to file-level state.
 * Arming picks the fault and zeroes the counters, read() consults and advances them, and disarming
 * hands back the call count. The state has no lock, so arm and read on one thread.
 */
#include "read_faults.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool armed = false;
ReadFault fault = ReadFault::none;
std::size_t fail_after = 0;
int fail_error = EIO;
std::size_t delivered = 0;
std::size_t calls = 0;
void (*first_read_hook)(int fd) = nullptr;

// Makes the system call directly, since calling read() here would re-enter the definition below.
ssize_t real_read(int fd, void *buf, std::size_t count)
{
    return static_cast<ssize_t>(syscall(SYS_read, fd, buf, count));
}

} // namespace

void read_faults_arm(ReadFault new_fault, std::size_t new_fail_after, int error)
{
    fault = new_fault;
    fail_after = new_fail_after;
    fail_error = error;
    delivered = 0;
    calls = 0;
    armed = true;
}

void read_faults_before_first_read(void (*hook)(int fd))
{
    first_read_hook = hook;
}

std::size_t read_faults_disarm()
{
    armed = false;
    first_read_hook = nullptr;
    return calls;
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library names them reserved-style
extern "C" ssize_t read(int fd, void *buf, size_t count)
{
    if (!armed) {
        return real_read(fd, buf, count);
    }
    // The count goes up before the hook runs, so a read() made by the hook itself does not call it
    // again.
    if (calls++ == 0 && first_read_hook != nullptr) {
        first_read_hook(fd);
    }
    switch (fault) {
    case ReadFault::none:
        break;
    case ReadFault::one_byte:
        count = std::min<std::size_t>(count, 1);
        break;
    case ReadFault::eintr_every_other:
        if (calls % 2 == 1) {
            errno = EINTR;
            return -1;
        }
        break;
    case ReadFault::fail_after:
        if (delivered >= fail_after) {
            errno = fail_error;
            return -1;
        }
        // Clipped to land exactly on the limit: with fail_after 5 and enough data, reads of 4
        // return 4, then 1, then fail.
        count = std::min(count, fail_after - delivered);
        break;
    }
    const ssize_t got = real_read(fd, buf, count);
    if (got > 0) {
        delivered += static_cast<std::size_t>(got);
    }
    return got;
}

// Fortified callers reach read() through this.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" ssize_t __read_chk(int fd, void *buf, size_t count, size_t buflen)
{
    if (count > buflen) {
        std::abort();
    }
    return read(fd, buf, count);
}
