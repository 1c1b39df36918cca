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
    const char *entry; // the frame the job was called from
};

// The job's caller: its own frame marks where the job's stack begins.
__attribute__((noinline)) void *run_job(void *arg)
{
    Run &run = *static_cast<Run *>(arg);
    run.entry = static_cast<const char *>(__builtin_frame_address(0));
    run.job(run.arg);
    return nullptr;
}

} // namespace

std::size_t peak_stack_of(StackJob job, void *arg)
{
    void *stack = mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) {
        std::abort();
    }
    std::memset(stack, kPaint, kStackSize);
    Run run{job, arg, nullptr};
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstack(&attr, stack, kStackSize) != 0 ||
        pthread_create(&thread, &attr, run_job, &run) != 0 || pthread_join(thread, nullptr) != 0) {
        std::abort();
    }
    pthread_attr_destroy(&attr);
    const auto *bottom = static_cast<const unsigned char *>(stack);
    const unsigned char *deepest = bottom;
    while (*deepest == kPaint) {
        ++deepest;
    }
    munmap(stack, kStackSize);
    return static_cast<std::size_t>(run.entry - reinterpret_cast<const char *>(deepest));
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
