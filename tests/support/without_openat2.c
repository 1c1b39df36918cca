/* Runs a command where the kernel refuses openat2, as Linux before 5.6 or
 * a container's seccomp profile that does not know it does: with ENOSYS,
 * or with EPERM.  For the command's resolution of paths in an image, which
 * must then resolve them one component at a time.
 * usage: without_openat2 ENOSYS|EPERM COMMAND [ARGUMENT]... */
#include "seccomp_filter.h"

#include <sys/syscall.h>

int main(int argc, char **argv)
{
    if (argc < 3 || (strcmp(argv[1], "ENOSYS") != 0 && strcmp(argv[1], "EPERM") != 0)) {
        fputs("usage: without_openat2 ENOSYS|EPERM COMMAND [ARGUMENT]...\n", stderr);
        return 2;
    }
    const unsigned error = strcmp(argv[1], "ENOSYS") == 0 ? ENOSYS : EPERM;
    struct sock_filter filter[] = {
        FILTER_THIS_ARCH,
        REFUSE(__NR_openat2, error),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    return run_filtered("without_openat2", filter, sizeof filter / sizeof filter[0], argv + 2);
}
