/*
 * The floor for listing a software tree: walks /tmp/sw/TYPE/SLOT/SUBSLOT/
 * PACKAGE/mount/.pkginfo with readdir, opens each file once, reads it once
 * and prints its path and the first Name, .Version and .CardTypes values,
 * untrimmed and unescaped.  It uses no library of this project, so that
 * what pkginfo list costs above it shows.
 */
#define _POSIX_C_SOURCE 200809L /* O_CLOEXEC */ /* NOLINT(bugprone-reserved-identifier) */

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* The value of the first line of `text` that begins with `key` and a colon,
 * up to its line end, or "". */
static void print_value(const char *text, size_t size, const char *key)
{
    const size_t length = strlen(key);
    for (const char *line = text; line < text + size;) {
        const char *end = memchr(line, '\n', (size_t)(text + size - line));
        if (end == NULL) {
            end = text + size;
        }
        if ((size_t)(end - line) > length && memcmp(line, key, length) == 0 && line[length] == ':') {
            printf(" %.*s", (int)(end - line - (long)length - 1), line + length + 1);
            return;
        }
        line = end + 1;
    }
    fputs(" -", stdout);
}

static void print_package(const char *path)
{
    char text[4096];
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const ssize_t got = read(fd, text, sizeof text);
    close(fd);
    if (got < 0) {
        return;
    }
    fputs(path, stdout);
    print_value(text, (size_t)got, "Name");
    print_value(text, (size_t)got, ".Version");
    print_value(text, (size_t)got, ".CardTypes");
    putchar('\n');
}

/* Prints the packages below `dir`, which lies `depth` levels below /tmp/sw:
 * card types, slots, subslots, then packages.  The unnamed card type has
 * no directory of its own, so its slots lie right below /tmp/sw. */
static void walk(const char *dir, int depth)
{
    DIR *entries = opendir(dir);
    if (entries == NULL) {
        return;
    }
    for (struct dirent *entry; (entry = readdir(entries)) != NULL;) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        char path[4096];
        if (depth < 3) {
            const int unnamed_type_slot =
                depth == 0 && (entry->d_name[0] == '-' || (entry->d_name[0] >= '0' && entry->d_name[0] <= '9'));
            snprintf(path, sizeof path, "%s/%s", dir, entry->d_name);
            walk(path, depth + (unnamed_type_slot ? 2 : 1));
        } else {
            snprintf(path, sizeof path, "%s/%s/mount/.pkginfo", dir, entry->d_name);
            print_package(path);
        }
    }
    closedir(entries);
}

int main(void)
{
    walk("/tmp/sw", 0);
    return fflush(stdout) == 0 ? 0 : 1;
}
