// Measures how deep into its stack a call reaches: the call runs on a
// thread of its own whose stack is painted beforehand, and the deepest
// byte it changed is looked for once it returns.  It is made once before,
// on the caller's thread, so that what is measured is the call itself, not
// the dynamic linker's binding of the functions it reaches.
#ifndef PKG_UTILS_TESTS_STACK_DEPTH_H
#define PKG_UTILS_TESTS_STACK_DEPTH_H

#include <cstddef>

using StackJob = void (*)(void *arg);

// Bytes of stack that job(arg) used below the frame that called it,
// whatever it called included; job(arg) runs twice.  Not for threads
// measuring at once.
std::size_t peak_stack_of(StackJob job, void *arg);

// The same for one call of a reader, or any lookup of its shape, on `path`;
// the value buffer lies outside the measured stack.
using ReadCall = int (*)(const char *path, char *value, std::size_t size);
std::size_t peak_stack_of_read(ReadCall read, const char *path);

#endif
