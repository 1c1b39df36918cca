/* Runs a command where no namespace can be made, as a container's runtime
 * leaves a process with its default seccomp profile: unshare, setns, the
 * mount calls and clone with a namespace flag fail with EPERM, clone3 with
 * ENOSYS (so that the C library falls back to clone).  For the test
 * command, which must then skip what needs a private tree, and never hang.
 * usage: without_namespaces COMMAND [ARGUMENT]... */
#include "seccomp_filter.h"

#include <linux/sched.h>
#include <sys/syscall.h>

#define NAMESPACE_FLAGS                                                                                                \
    (CLONE_NEWNS | CLONE_NEWUTS | CLONE_NEWIPC | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET | CLONE_NEWCGROUP)

int main(int argc, char **argv)
{
    struct sock_filter filter[] = {
        FILTER_THIS_ARCH,
        REFUSE(__NR_clone3, ENOSYS),
        REFUSE(__NR_unshare, EPERM),
        REFUSE(__NR_setns, EPERM),
        REFUSE(__NR_mount, EPERM),
        REFUSE(__NR_umount2, EPERM),
        REFUSE(__NR_pivot_root, EPERM),
        REFUSE(__NR_open_tree, EPERM),
        REFUSE(__NR_move_mount, EPERM),
        REFUSE(__NR_fsopen, EPERM),
        REFUSE(__NR_fsmount, EPERM),
        /* clone: refused with a namespace flag in its first argument. */
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, NAMESPACE_FLAGS, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    if (argc < 2) {
        fputs("usage: without_namespaces COMMAND [ARGUMENT]...\n", stderr);
        return 2;
    }
    return run_filtered("without_namespaces", filter, sizeof filter / sizeof filter[0], argv + 1);
}
