/* A plain C99 caller of the library: the header compiles as strict C and
 * the four operations link and behave from C; the header's version is the
 * one the build says (PKG_UTILS_EXPECTED_VERSION: the project's version in
 * the tree, the pkg-config file's or the CMake package's against an
 * installed copy).  Built in the tree, and out of it. */
#define _POSIX_C_SOURCE 200809L /* NOLINT(bugprone-reserved-identifier) */

#include <pkg_utils.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define STRINGIFY(x) #x
#define VERSION_OF(major, minor, patch) STRINGIFY(major) "." STRINGIFY(minor) "." STRINGIFY(patch)

static int failures = 0;

static void expect(int ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "c_consumer: %s\n", what);
        ++failures;
    }
}

int main(void)
{
    char path[] = "/tmp/pkg_utils_c_consumer.XXXXXX";
    const char text[] = "Name: core\n.Version:  1.0 \r\n.CardTypes: fp cc\n";
    char value[32];
    char located[64];
    size_t size = sizeof value;
    FILE *file;
    int fd = mkstemp(path);

    if (fd < 0 || (file = fdopen(fd, "w")) == NULL) {
        perror("c_consumer: fixture");
        return 1;
    }
    fputs(text, file);
    fclose(file);

    expect(pkg_get_name(path, value, size) == 0 && strcmp(value, "core") == 0, "name");
    expect(pkg_get_version(path, value, size) == 0 && strcmp(value, "1.0") == 0, "version");
    expect(pkg_get_card_types(path, value, size) == 0 && strcmp(value, "fp cc") == 0, "card types");
    expect(pkg_get_name(path, value, 3) == 0 && strcmp(value, "co") == 0, "cut value");
    expect(pkg_get_name(NULL, value, size) == EINVAL, "null path");
    pkg_get_pkginfo_path(PKG_CARD_FP, 0, -1, "core", located, sizeof located);
    expect(strcmp(located, "/tmp/sw/fp/0/0/core/mount/.pkginfo") == 0, "located path");
    pkg_get_pkginfo_path(PKG_CARD_UNNAMED, 0, 0, "core", located, sizeof located);
    expect(strcmp(located, "/tmp/sw//0/0/core/mount/.pkginfo") == 0, "located path, unnamed card type");
    unlink(path);
    expect(pkg_get_version(path, value, size) == ENOENT && value[0] == '\0', "missing file");

    expect(strcmp(PKG_UTILS_VERSION_STRING,
                  VERSION_OF(PKG_UTILS_VERSION_MAJOR, PKG_UTILS_VERSION_MINOR, PKG_UTILS_VERSION_PATCH)) == 0,
           "version string and numbers");
#ifdef PKG_UTILS_EXPECTED_VERSION
    if (strcmp(PKG_UTILS_VERSION_STRING, PKG_UTILS_EXPECTED_VERSION) != 0) {
        fprintf(stderr, "c_consumer: header version %s, build version %s\n", PKG_UTILS_VERSION_STRING,
                PKG_UTILS_EXPECTED_VERSION);
        ++failures;
    }
#else
#error "PKG_UTILS_EXPECTED_VERSION: the version the build expects"
#endif

    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
