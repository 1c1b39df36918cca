/* What the wrappers that run a command under a seccomp filter share: the
 * filter's first instructions, which let another architecture's calls
 * through before the number is read, a refusal of one call, and the run
 * itself. */
#ifndef PKG_UTILS_TESTS_SECCOMP_FILTER_H
#define PKG_UTILS_TESTS_SECCOMP_FILTER_H

#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

#if defined(__x86_64__)
#define THIS_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define THIS_ARCH AUDIT_ARCH_AARCH64
#elif defined(__arm__)
#define THIS_ARCH AUDIT_ARCH_ARM
#else
#error "no seccomp architecture known for this processor"
#endif

/* A call of another architecture is allowed; else the call's number is
 * loaded for the instructions that follow. */
#define FILTER_THIS_ARCH                                                                                               \
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),                                           \
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, THIS_ARCH, 1, 0), BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),            \
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr))

/* The system call `nr` fails with `error`; any other goes on to the next
 * instruction pair. */
#define REFUSE(nr, error)                                                                                              \
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (nr), 0, 1), BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (error))

/* Runs `command` under the `count` instructions at `filter`, `me` naming
 * the wrapper in its messages: returns only where that fails, with the
 * wrapper's status. */
static inline int run_filtered(const char *me, struct sock_filter *filter, unsigned short count, char **command)
{
    const struct sock_fprog program = {count, filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        fprintf(stderr, "%s: cannot install the filter: %s\n", me, strerror(errno));
        return 1;
    }
    execvp(command[0], command);
    fprintf(stderr, "%s: %s: %s\n", me, command[0], strerror(errno));
    return 127;
}

#endif
