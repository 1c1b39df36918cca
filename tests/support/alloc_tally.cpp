/*
 * Replaces malloc, calloc, realloc and free with wrappers that forward to glibc, so a thread can
 * count its own heap use. The flag and the totals are thread-local: start clears and enables them,
 * and stop returns a copy.
 */
#include "alloc_tally.h"

#include <algorithm>
#include <cstdlib>

// glibc's own allocator entry points, which the replacements forward to.
extern "C" {
void *__libc_malloc(size_t size);               // NOLINT(bugprone-reserved-identifier)
void *__libc_calloc(size_t count, size_t size); // NOLINT(bugprone-reserved-identifier)
void *__libc_realloc(void *ptr, size_t size);   // NOLINT(bugprone-reserved-identifier)
void __libc_free(void *ptr);                    // NOLINT(bugprone-reserved-identifier)
}

namespace {

thread_local bool counting = false;
thread_local AllocTally tally;

void note(const void *ptr, std::size_t size)
{
    if (counting && ptr != nullptr) {
        ++tally.allocations;
        tally.bytes += size;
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
void *calloc(size_t nmemb, size_t size)
{
    void *ptr = __libc_calloc(nmemb, size);
    // A product that overflows is not tallied, since calloc then returns null and note skips null.
    note(ptr, nmemb * size);
    return ptr;
}
void *realloc(void *ptr, size_t size)
{
    void *moved = __libc_realloc(ptr, size);
    // Counts as a new allocation of the full size: growing 10 bytes to 30 adds 30, and no free.
    note(moved, size);
    return moved;
}
void free(void *ptr)
{
    if (counting && ptr != nullptr) {
        ++tally.frees;
    }
    __libc_free(ptr);
}
}
