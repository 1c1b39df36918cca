// A call allocates one bounded buffer at most, whatever the file, and frees
// it before returning.  malloc and friends are interposed to watch.
#include "fixture_dir.h"
#include "reader_case.h"

#include <cerrno>
#include <cstdlib>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *ptr, size_t size);
void __libc_free(void *ptr);
}

namespace {

struct Tally {
    bool on = false;
    int allocations = 0;
    int frees = 0;
    std::size_t largest = 0;
};

thread_local Tally tally;

void note(void *ptr, std::size_t size)
{
    if (tally.on && ptr != nullptr) {
        ++tally.allocations;
        tally.largest = std::max(tally.largest, size);
    }
}

} // namespace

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
    if (tally.on && ptr != nullptr) {
        ++tally.frees;
    }
    __libc_free(ptr);
}
}

namespace {

Tally watch(Reader reader, const std::string &path)
{
    char value[64];
    tally = Tally{};
    tally.on = true;
    reader(path.c_str(), value, sizeof value);
    tally.on = false;
    return tally;
}

} // namespace

TEST(Allocation, OneBoundedBufferWhateverTheFileFreedOnEveryOutcome)
{
    const FixtureDir dir;
    const std::string small = dir.write("small", "Name: core\n.Version: 1\n");
    const std::string large = dir.write("large", std::string(4 * 1024 * 1024, 'x') + "\n.Version: 2\n");
    const Tally reference = watch(pkg_get_version, small);
    EXPECT_LE(reference.allocations, 1);
    EXPECT_LE(reference.largest, std::size_t{1} << 20);

    const std::string paths[] = {small, large, dir.path("missing"), dir.make_dir("directory")};
    for (const std::string &path : paths) {
        for (Reader reader : {pkg_get_name, pkg_get_version, pkg_get_card_types}) {
            const Tally t = watch(reader, path);
            EXPECT_LE(t.allocations, 1) << path;
            EXPECT_LE(t.largest, reference.largest) << path;
            EXPECT_EQ(t.frees, t.allocations) << path;
        }
    }
}
