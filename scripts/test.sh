#!/bin/sh
# Builds the library, its tests and benchmark with g++ and with clang, and
# for armhf with the cross toolchain, warnings as errors, and runs every test
# (the armhf ones under qemu-arm, then again on a real 32-bit ARM kernel
# under qemu-system-arm); the tests that race other work against the
# command or the library, many times on two CPUs; the native suite once
# more as an unprivileged user, the tree's tests as root without
# CAP_SYS_ADMIN, and the native suite under a new user's limits (a noexec
# TMPDIR among them), where no namespace can be made; the
# figures of the library and the command; then the
# reliability runs (sanitizers, valgrind, 60 seconds of fuzzing per
# target, static checks)
# and the packaging checks (interface, ABI baselines, installed consumers, a
# build against a sysroot).  The machine's /tmp/sw must be the same
# afterwards.  Ends with every check the machine made impossible, and why.
# The caller's CFLAGS, CXXFLAGS, LDFLAGS and CMAKE_BUILD_TYPE are passed
# through untouched.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
install_deps test
mkdir -p build
PKG_UTILS_SKIPS=$PWD/build/skipped.txt
export PKG_UTILS_SKIPS
: >"$PKG_UTILS_SKIPS"
tree_before=$(scripts/tree-listing.sh)
started=$(date +%s)
: >build/step-times.txt
# timed STEP COMMAND...: runs one step and notes how long it took.
timed() {
    timed_step=$1
    shift
    timed_start=$(date +%s)
    "$@"
    echo "$timed_step $(($(date +%s) - timed_start))" >>build/step-times.txt
}
# build_and_test BUILD: the build of that name, and its test suite.
build_and_test() {
    echo "== $1"
    configure "build/$1" "$1"
    compile "build/$1"
    run_ctest "$1" "build/$1"
}

for build in gcc clang armhf; do
    timed "$build" build_and_test "$build"
done

# Races show here, not on a newcomer's machine: the tests that race other
# work against the command or the library, repeated on two CPUs, natively
# and under qemu-arm.  20 runs show a fault that strikes one run in six 97
# times in 100.
race_repeats=20
two_cpus=$(python3 -c 'import os; print(",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:2]))')
for build in gcc armhf; do
    echo "== $build races, each run $race_repeats times on CPUs $two_cpus"
    timed "$build-races" taskset -c "$two_cpus" sh -c '. scripts/lib.sh && ctest_jobs=2 run_ctest "$@"' races "$build races" "build/$build" \
        -L race --repeat "until-fail:$race_repeats"
done

timed arm-system scripts/arm-system.sh
timed unprivileged scripts/unprivileged.sh
# Root without CAP_SYS_ADMIN, as in a container, where the private tree
# takes the path through a user namespace.
if [ "$(id -u)" -eq 0 ]; then
    echo "== gcc, as root without CAP_SYS_ADMIN"
    timed no-sys-admin setpriv --bounding-set=-sys_admin sh -c '. scripts/lib.sh && run_ctest "$@"' no-sys-admin \
        "gcc without CAP_SYS_ADMIN" build/gcc -R '^(PkginfoLiveRoot|PrivateTree|TypicalRoad)\.'
fi
# Limits a new user's machine may have, which broke checks before: a file
# size of 1 GiB at most, descriptors 3 to 80 left open by whatever started
# the tests, TMPDIR mounted noexec, and no namespace to be made, as in a
# container under its runtime's default seccomp profile, where what needs a
# private tree must skip at once, never hang.
without_namespaces=build/gcc/tests/support/without_namespaces
if "$without_namespaces" unshare --user true 2>/dev/null; then
    die "$without_namespaces let a namespace be made"
fi
# noexec_tmpdir COMMAND...: runs COMMAND with TMPDIR on a noexec mount of
# its own, where a mount namespace can be made for it; else as it is, said
# among the skips.
# Its mount point lies in /tmp, which nobody can reach too, for the tests
# that run as nobody.
noexec_tmpdir() {
    if unshare -m --propagation private true 2>/dev/null; then
        noexec_tmpdir_at=$(mktemp -d /tmp/pkg_utils-noexec.XXXXXX)
        noexec_tmpdir_status=0
        unshare -m --propagation private scripts/in-noexec-tmpdir.sh "$noexec_tmpdir_at" "$@" || noexec_tmpdir_status=$?
        rmdir "$noexec_tmpdir_at"
        return "$noexec_tmpdir_status"
    else
        skipped "a noexec TMPDIR: no mount namespace can be made here for one"
        "$@"
    fi
}
echo "== gcc under a 1 GiB file-size limit, with descriptors 3 to 80 open and a noexec TMPDIR, where no namespace can be made"
timed limits noexec_tmpdir python3 -c 'import os, sys
fd = os.open("/dev/null", os.O_RDONLY)
for n in range(3, 81):
    os.dup2(fd, n)
os.execvp(sys.argv[1], sys.argv[1:])' prlimit --fsize=1073741824 "$without_namespaces" \
    sh -c '. scripts/lib.sh && run_ctest "$@"' limits \
    "gcc under a 1 GiB file-size limit, 78 open descriptors, a noexec TMPDIR and no namespaces" build/gcc
# The examples build and run a program of their own, in a private tree,
# which the run above has no namespace for.
echo "== gcc's examples with a noexec TMPDIR"
timed noexec-examples noexec_tmpdir sh -c '. scripts/lib.sh && run_ctest "$@"' noexec-examples \
    "gcc's examples with a noexec TMPDIR" build/gcc -R '^command_examples$'
# Every figure, in a file of its own: a bound on allocations or the stack
# fails the run; timing bounds stay out of the verdict, as the machines are
# noisy, but every one that was over is listed at the end.
timed figures bench/figures.sh build/figures.md
cat build/figures.md
timed sanitize scripts/sanitize.sh
timed valgrind scripts/valgrind.sh
timed fuzz scripts/fuzz.sh 60
timed lint scripts/lint.sh
timed check-interface scripts/check-interface.sh
timed abi scripts/abi.sh
timed consumers scripts/consumers.sh
timed arm-sysroot scripts/arm-sysroot.sh

if [ "$(scripts/tree-listing.sh)" != "$tree_before" ]; then
    echo "test: the run changed /tmp/sw; it was:" >&2
    echo "$tree_before" >&2
    exit 1
fi
echo "test: every check passed; /tmp/sw as it was"
echo "test: took $((($(date +%s) - started) / 60)) min on $(nproc) CPUs; seconds a step:" \
    "$(tr '\n' ' ' <build/step-times.txt)"
if grep -q 'OVER)' build/figures.md; then
    echo "test: timing bounds over on this machine, which fail nothing:"
    grep 'OVER)' build/figures.md | sed 's/^ */  /'
else
    echo "test: every timing bound within"
fi
if [ -s "$PKG_UTILS_SKIPS" ]; then
    echo "test: skipped, as this machine makes them impossible:"
    sed 's/^/  /' "$PKG_UTILS_SKIPS"
else
    echo "test: nothing was skipped"
fi
