// A C++ caller of the library through pkg_utils.hpp: the header compiles
// for strict C++17 callers, also without exceptions or RTTI, and walks the
// typical road.  Built in the tree, and out of it against an installed copy.
#include <pkg_utils.hpp>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

int failures = 0;

void expect(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "cpp_consumer: %s\n", what);
        ++failures;
    }
}

} // namespace

int main()
{
    char path[] = "/tmp/pkg_utils_cpp_consumer.XXXXXX";
    const int fd = mkstemp(path);
    const char text[] = "Name: core\n.Version:  1.0 \r\n.CardTypes: fp cc\n";
    if (fd < 0 || write(fd, text, sizeof text - 1) != static_cast<ssize_t>(sizeof text - 1)) {
        std::perror("cpp_consumer: fixture");
        return 1;
    }
    close(fd);

    const pkg_utils::entry version = pkg_utils::version(path);
    expect(version && version.value == "1.0", "version");
    expect(pkg_utils::name(path).value == "core", "name");
    expect(pkg_utils::card_types(path).value == "fp cc", "card types");
    expect(pkg_utils::pkginfo_path(pkg_utils::card_type::fp, 0, -1, "core") == "/tmp/sw/fp/0/0/core/mount/.pkginfo",
           "located path");
    unlink(path);
    const pkg_utils::entry missing = pkg_utils::version(path);
    expect(!missing && missing.error == std::errc::no_such_file_or_directory && missing.value.empty(), "missing file");

    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
