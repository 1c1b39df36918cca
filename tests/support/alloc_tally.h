// Counts what the calling thread allocates between start and stop; linking
// alloc_tally.cpp interposes malloc, calloc, realloc and free.
#ifndef PKG_UTILS_TESTS_ALLOC_TALLY_H
#define PKG_UTILS_TESTS_ALLOC_TALLY_H

#include <cstddef>

struct AllocTally {
    int allocations = 0;
    int frees = 0;
    std::size_t bytes = 0; // all allocations together
};

void alloc_tally_start();
AllocTally alloc_tally_stop();

#endif
