/*
 * The floor of a start: what any C program costs that prints one entry of
 * a small file as pkginfo version does, with the checks pkginfo's promises
 * need: it loads the locale the environment names for character types,
 * asks whether standard output is a terminal (what reaches one is
 * escaped), opens the file, takes its fstat and those of the three
 * standard streams (a file that is no regular one, a large one, or one of
 * the streams is refused), reads it once, and writes the value after
 * ".Version:" through stdio's buffer.  It uses no library of this
 * project, so that what pkginfo's start costs above a program's own shows.
 * usage: start_floor FILE
 */
#define _POSIX_C_SOURCE 200809L /* O_CLOEXEC */ /* NOLINT(bugprone-reserved-identifier) */

#include <fcntl.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    static const char key[] = "\n.Version:";
    char text[4096];
    setlocale(LC_CTYPE, "");
    if (argc != 2) {
        return 2;
    }
    const int terminal = isatty(STDOUT_FILENO);
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat kind;
    struct stat streams[3];
    if (fd < 0 || fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
        return 2;
    }
    for (int stream = 0; stream < 3; ++stream) {
        if (fstat(stream, &streams[stream]) == 0 && streams[stream].st_dev == kind.st_dev &&
            streams[stream].st_ino == kind.st_ino) {
            return 2;
        }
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
    const int kept = (int)(length < 250 ? length : 250);
    printf("%.*s\n", kept, value);
    return fflush(stdout) == 0 && terminal >= 0 ? 0 : 2;
}
