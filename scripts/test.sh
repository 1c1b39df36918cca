#!/bin/sh
# Builds the library, its tests and benchmark with g++ and with clang, and
# for armhf with the cross toolchain, warnings as errors, and runs every test
# (the armhf ones under qemu-arm, then again on a real 32-bit ARM kernel
# under qemu-system-arm); the tests that race other work against the
# command or the library, many times on two CPUs; the native suite once
# more as an unprivileged user, and the tree's tests as root without
# CAP_SYS_ADMIN; the cost of the pkginfo command; then the
# reliability runs (sanitizers, valgrind, 60 seconds of fuzzing per
# target, static checks)
# and the packaging checks (interface, ABI baselines, installed consumers, a
# build against a sysroot).  The machine's /tmp/sw must be the same
# afterwards.  Ends with every check the machine made impossible, and why.
# The caller's CFLAGS, CXXFLAGS, LDFLAGS and CMAKE_BUILD_TYPE are passed
# through untouched.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
. scripts/skips.sh
mkdir -p build
PKG_UTILS_SKIPS=$PWD/build/skipped.txt
export PKG_UTILS_SKIPS
: >"$PKG_UTILS_SKIPS"
tree_before=$(scripts/tree-listing.sh)

for build in gcc clang armhf; do
    case $build in
        gcc) set -- -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ ;;
        clang) set -- -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ ;;
        armhf) set -- "-DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/arm-linux-gnueabihf.cmake" ;;
    esac
    echo "== $build"
    cmake -S . -B "build/$build" "$@" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
        ${CMAKE_BUILD_TYPE:+"-DCMAKE_BUILD_TYPE=$CMAKE_BUILD_TYPE"}
    cmake --build "build/$build" -j "$(nproc)"
    run_ctest "$build" "build/$build"
done

# Races show here, not on a newcomer's machine: the tests that race other
# work against the command or the library, repeated on two CPUs, natively
# and under qemu-arm.  The last such fault, a fork from a threaded test
# under qemu-arm, struck about one run in six here: 20 runs show it 97
# times in 100.
race_repeats=20
two_cpus=$(python3 -c 'import os; print(",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:2]))')
for build in gcc armhf; do
    echo "== $build races, each run $race_repeats times on CPUs $two_cpus"
    taskset -c "$two_cpus" sh -c '. scripts/skips.sh && run_ctest "$@"' races "$build races" "build/$build" \
        -L race --repeat "until-fail:$race_repeats"
done

scripts/arm-system.sh
scripts/unprivileged.sh
# Root without CAP_SYS_ADMIN, as in a container, where the private tree
# takes the path through a user namespace.
if [ "$(id -u)" -eq 0 ]; then
    echo "== gcc, as root without CAP_SYS_ADMIN"
    setpriv --bounding-set=-sys_admin sh -c '. scripts/skips.sh && run_ctest "$@"' no-sys-admin \
        "gcc without CAP_SYS_ADMIN" build/gcc -R '^(PkginfoTree|PrivateTree)\.'
fi
# Timing bounds stay out of the verdict, as the machines are noisy, but
# every one that was over is listed at the end.
cost_status=0
bench/pkginfo_cost.sh >build/pkginfo-cost.txt || cost_status=$?
cat build/pkginfo-cost.txt
[ "$cost_status" -eq 0 ] || exit "$cost_status"
scripts/sanitize.sh
scripts/valgrind.sh
scripts/fuzz.sh 60
scripts/lint.sh
scripts/check-interface.sh
scripts/abi.sh
scripts/consumers.sh
scripts/arm-sysroot.sh

if [ "$(scripts/tree-listing.sh)" != "$tree_before" ]; then
    echo "test: the run changed /tmp/sw; it was:" >&2
    echo "$tree_before" >&2
    exit 1
fi
echo "test: every check passed; /tmp/sw as it was"
if grep -q 'OVER)' build/pkginfo-cost.txt; then
    echo "test: timing bounds over on this machine, which fail nothing:"
    grep 'OVER)' build/pkginfo-cost.txt | sed 's/^/  /'
else
    echo "test: every timing bound within"
fi
if [ -s "$PKG_UTILS_SKIPS" ]; then
    echo "test: skipped, as this machine makes them impossible:"
    sed 's/^/  /' "$PKG_UTILS_SKIPS"
else
    echo "test: nothing was skipped"
fi
