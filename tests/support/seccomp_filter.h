/* The audit architecture of this processor, which a seccomp filter checks
 * before it reads a system call's number. */
#ifndef PKG_UTILS_TESTS_SECCOMP_ARCH_H
#define PKG_UTILS_TESTS_SECCOMP_ARCH_H

#include <linux/audit.h>

#if defined(__x86_64__)
#define THIS_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define THIS_ARCH AUDIT_ARCH_AARCH64
#elif defined(__arm__)
#define THIS_ARCH AUDIT_ARCH_ARM
#else
#error "no seccomp architecture known for this processor"
#endif

#endif
