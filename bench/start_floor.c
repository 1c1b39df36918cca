/*
 * The floor of a start: what any C program costs that prints one entry of
 * a small file as pkginfo version does: it loads the locale the
 * environment names for character types, opens the file, reads it once,
 * and writes the value after ".Version:" with one write.  It uses no
 * library of this project, so that what pkginfo's start costs above a
 * program's own shows.
 * usage: start_floor FILE
 */
#define _POSIX_C_SOURCE 200809L /* O_CLOEXEC */ /* NOLINT(bugprone-reserved-identifier) */

#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    static const char key[] = "\n.Version:";
    char text[4096];
    setlocale(LC_CTYPE, "");
    if (argc != 2) {
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 2;
    }
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got < 0) {
        return 2;
    }
    text[got] = '\0';
    const char *value = strstr(text, key);
    if (value == NULL) {
        return 1;
    }
    value += sizeof key - 1;
    value += strspn(value, " \t");
    const size_t length = strcspn(value, " \t\r\n");
    char line[256];
    const size_t kept = length < sizeof line - 1 ? length : sizeof line - 1;
    memcpy(line, value, kept);
    line[kept] = '\n';
    return write(STDOUT_FILENO, line, kept + 1) == (ssize_t)(kept + 1) ? 0 : 2;
}
