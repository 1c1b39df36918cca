/*
 * Replaces malloc, calloc, realloc and free with versions that pass each call on to glibc's
 * __libc_ functions and tally it while the calling thread is between alloc_tally_start() and
 * alloc_tally_stop().
 */
#include "alloc_tally.h"

#include <algorithm>
#include <cstdlib>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *ptr, size_t size);
void __libc_free(void *ptr);
}

namespace {

thread_local bool counting = false;
thread_local AllocTally tally;

// A failed allocation returns null and is not counted; a successful realloc counts as an
// allocation, never as a free.
void note(const void *ptr, std::size_t size)
{
    if (counting && ptr != nullptr) {
        ++tally.allocations;
        tally.largest = std::max(tally.largest, size);
    }
}

} // namespace

void alloc_tally_start()
{
    tally = AllocTally{};
    counting = true;
}

AllocTally alloc_tally_stop()
{
    counting = false;
    return tally;
}

extern "C" {
void *malloc(size_t size)
{
    void *ptr = __libc_malloc(size);
    note(ptr, size);
    return ptr;
}
void *calloc(size_t count, size_t size)
{
    void *ptr = __libc_calloc(count, size);
    // Where the product would wrap, calloc has returned null, so note() drops it.
    note(ptr, count * size);
    return ptr;
}
void *realloc(void *old, size_t size)
{
    void *ptr = __libc_realloc(old, size);
    note(ptr, size);
    return ptr;
}
void free(void *ptr)
{
    if (counting && ptr != nullptr) {
        ++tally.frees;
    }
    __libc_free(ptr);
}
}
