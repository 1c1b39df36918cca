#include "stack_depth.h"

#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sys/mman.h>

namespace {

constexpr std::size_t kStackSize = std::size_t{256} * 1024;
constexpr unsigned char kPaint = 0xa5;

struct Run {
    StackJob job;
    void *arg;
    const unsigned char *stack; // the painted stack's lowest byte
    std::size_t depth;
};

// The lowest byte of the stack that is no longer paint.  A leaf, whose
// frame lies where the job's first one did.
__attribute__((noinline)) const unsigned char *deepest_change(const unsigned char *stack)
{
    while (*stack == kPaint) {
        ++stack;
    }
    return stack;
}

// The measurement under way: a static, not the thread's argument, so that
// run_job's frame holds no register of its own below where it calls the
// job.  One measurement at a time.
Run current;

// The job's caller: its own frame marks where the job's stack begins.  The
// deepest change is looked for before the thread ends, since the C
// library's thread exit runs where the job's frames were.
__attribute__((noinline)) void *run_job(void * /*unused*/)
{
    current.job(current.arg);
    current.depth = static_cast<std::size_t>(static_cast<const unsigned char *>(__builtin_frame_address(0)) -
                                             deepest_change(current.stack));
    return nullptr;
}

} // namespace

std::size_t peak_stack_of(StackJob job, void *arg)
{
    // Once first, so that the dynamic linker has bound every call on the
    // job's way: a lazy binding takes stack of its own, as much as the
    // CPU's vector registers need, which is no part of the job's.
    job(arg);
    void *stack = mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) {
        std::abort();
    }
    std::memset(stack, kPaint, kStackSize);
    current = Run{job, arg, static_cast<const unsigned char *>(stack), 0};
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstack(&attr, stack, kStackSize) != 0 ||
        pthread_create(&thread, &attr, run_job, nullptr) != 0 || pthread_join(thread, nullptr) != 0) {
        std::abort();
    }
    pthread_attr_destroy(&attr);
    munmap(stack, kStackSize);
    return current.depth;
}

std::size_t peak_stack_of_read(ReadCall read, const char *path)
{
    struct Call {
        ReadCall read;
        const char *path;
        char value[256];
    } call{read, path, {}};
    return peak_stack_of(
        [](void *arg) {
            auto &c = *static_cast<Call *>(arg);
            c.read(c.path, c.value, sizeof c.value);
        },
        &call);
}
