/* Locates a package's information file in the software tree and prints the
 * path and the package's name, version and card types, or for each entry
 * why it could not be read.  Exits 1 if any entry could not be read. */
#define _POSIX_C_SOURCE 200809L /* PATH_MAX */ /* NOLINT(bugprone-reserved-identifier) */
#include <pkg_utils.h>

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Parses a whole decimal int; returns 0 if text is not one. */
static int parse_int(const char *text, int *number)
{
    char *end;
    long value;

    errno = 0;
    value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < INT_MIN || value > INT_MAX) {
        return 0;
    }
    *number = (int)value;
    return 1;
}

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
    int card_type;
    int slot;
    int subslot;
    char path[PATH_MAX]; /* a path of any package name up to NAME_MAX bytes */
    char value[256];
    int failed = 0;
    size_t i;

    if (argc != 5 || !parse_int(argv[1], &card_type) || !parse_int(argv[2], &slot) || !parse_int(argv[3], &subslot)) {
        fprintf(stderr,
                "usage: %s CARD_TYPE SLOT SUBSLOT PACKAGE\n"
                "  CARD_TYPE 0 rp, 1 fp, 2 cc, 3 unnamed; SLOT and SUBSLOT decimal numbers\n"
                "  (SUBSLOT -1 for none); e.g. %s 1 0 -1 core\n",
                argv[0], argv[0]);
        return 2;
    }

    pkg_get_pkginfo_path(card_type, slot, subslot, argv[4], path, sizeof path);
    printf("%-10s  %s\n", "path", path[0] != '\0' ? path : "(none: not a package name or card type)");
    for (i = 0; i < sizeof entries / sizeof entries[0]; ++i) {
        const int code = entries[i].read(path, value, sizeof value);
        if (code == 0) {
            printf("%-10s  %s\n", entries[i].label, value);
        } else {
            printf("%-10s  not read: %s\n", entries[i].label, strerror(code));
            failed = 1;
        }
    }
    return failed;
}
