#!/bin/sh
# Checks the built pkginfo command: built for the target, needing only the
# C library (no C++ runtime, nor libpkg_utils or libbsd, whose loads would
# slow every start: their code is linked in), without a run path, and
# hardened as a distribution builds.
# usage: check_command.sh PROGRAM TARGET   (TARGET: armhf or x86-64)
set -u
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"
parse_in_c_locale
program=$1
target=$2

dynamic=$(readelf -dW "$program") || die "cannot read $program"
header=$(readelf -hW "$program")
segments=$(readelf -lW "$program")
case $target in
    armhf) machine='Machine: +ARM$' ;;
    x86-64) machine='Machine: +Advanced Micro Devices X86-64' ;;
    *) fail "unknown target '$target'"; machine=. ;;
esac
echo "$header" | grep -qE "$machine" || fail "not built for $target"

needed=$(needed_of "$program" | sort | tr '\n' ' ')
case $target in
    # Where glibc keeps the stack protector's guard in its loader.
    armhf) expected="ld-linux-armhf.so.3 libc.so.6 " ;;
    *) expected="libc.so.6 " ;;
esac
[ "$needed" = "$expected" ] || fail "needs '$needed', expected '$expected'"
echo "$dynamic" | grep -qE '\((RPATH|RUNPATH)\)' && fail "has a run path"
echo "$segments" | grep -q GNU_RELRO || fail "no RELRO segment"
echo "$dynamic" | grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' || fail "not linked with BIND_NOW"
echo "$segments" | awk '$1 == "GNU_STACK"' | grep -q 'RWE' && fail "executable stack"

[ "$status" -eq 0 ] && echo "$me: $target $program needs $needed"
exit "$status"
