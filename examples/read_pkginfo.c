/* Prints the name, version and card types read from a package information
 * file, or for each why it could not be read. */
#include <pkg_utils.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    static const struct {
        const char *label;
        int (*read)(const char *, char *, size_t);
    } entries[] = {
        {"name", pkg_get_name},
        {"version", pkg_get_version},
        {"card types", pkg_get_card_types},
    };
    char value[256];
    int failed = 0;
    size_t i;

    if (argc != 2) {
        fprintf(stderr, "usage: %s PKGINFO_FILE\n", argv[0]);
        return 2;
    }
    for (i = 0; i < sizeof entries / sizeof entries[0]; ++i) {
        const int code = entries[i].read(argv[1], value, sizeof value);
        if (code == 0) {
            printf("%-10s  %s\n", entries[i].label, value);
        } else {
            printf("%-10s  not read: %s\n", entries[i].label, strerror(code));
            failed = 1;
        }
    }
    return failed;
}
