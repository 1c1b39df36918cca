/* A plain C99 caller of the library: the header compiles as strict C and
 * the four operations link and behave from C.  Built in the tree, and out of
 * it against an installed copy of the library. */
#define _POSIX_C_SOURCE 200809L /* NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp) */

#include <pkg_utils.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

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
    pkg_get_pkginfo_path(1, 0, -1, "core", located, sizeof located);
    expect(strcmp(located, "/tmp/sw/fp/0/0/core/mount/.pkginfo") == 0, "located path");
    unlink(path);
    expect(pkg_get_version(path, value, size) == ENOENT && value[0] == '\0', "missing file");

    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
