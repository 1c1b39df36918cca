#!/bin/sh
# Checks the built shared object's surface: what it exports, its name and
# dependencies, and the hardening a distribution expects of a library.
# usage: check_surface.sh LIBRARY TARGET EXPORT_LIST
# TARGET, armhf or x86-64, is the machine the library must be built for;
# EXPORT_LIST is the linker version script naming every exported function.
set -u
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"
parse_in_c_locale
lib=$1
target=$2
export_list=$3

dynamic=$(readelf -dW "$lib") || die "cannot read $lib"
header=$(readelf -hW "$lib")
symbols=$(readelf --dyn-syms -W "$lib")
segments=$(readelf -lW "$lib")

# Exported: exactly the expected functions, undecorated and unversioned.
defined=$(echo "$symbols" | awk '$1 ~ /^[0-9]+:$/ && $5 != "LOCAL" && $7 != "UND" && $8 != ""')
exported=$(echo "$defined" | awk '{ print $8 }' | sort)
expected=$(sed -n 's/^ *\(pkg_[a-z_]*\);$/\1/p' "$export_list" | sort)
[ -n "$expected" ] || fail "no exported names in $export_list"
[ "$exported" = "$expected" ] || fail "exports '$(echo "$exported" | tr '\n' ' ')', expected '$(echo "$expected" | tr '\n' ' ')'"
echo "$defined" | grep -q '@' && fail "exported symbols carry versions"
echo "$defined" | awk '$4 != "FUNC"' | grep -q . && fail "exports something other than functions"

# Built for the target: a shared object of its class, machine and ABI.
expect_header() {
    for pattern in "$@"; do
        echo "$header" | grep -qE "$pattern" || fail "not a $target shared object: no '$pattern' in its ELF header"
    done
}
expect_header 'Type: +DYN'
case $target in
    armhf) expect_header 'Class: +ELF32' 'Machine: +ARM$' 'Version5 EABI' 'hard-float ABI' ;;
    x86-64) expect_header 'Class: +ELF64' 'Machine: +Advanced Micro Devices X86-64' ;;
    *) fail "unknown target '$target'" ;;
esac

# Named plainly: no soname; needs libc and libbsd at most.
echo "$dynamic" | grep -q '(SONAME)' && fail "has a SONAME"
needed=$(needed_of "$lib")
for dep in $needed; do
    case $dep in
        libc.so.*|libbsd.so.*) ;;
        # Where glibc keeps the stack protector's guard in its dynamic loader
        # (32-bit ARM), the loader comes with it, as in every such library.
        ld-linux*.so.*) echo "$symbols" | grep -q '__stack_chk_guard' || fail "needs $dep" ;;
        *) fail "needs $dep" ;;
    esac
done

# No static constructors or destructors of its own.
echo "$symbols" | grep -qE '__cxa_atexit|__cxa_thread_atexit' && fail "registers destructors at load"
if command -v nm >/dev/null; then
    nm "$lib" 2>/dev/null | grep -q '_GLOBAL__sub_[ID]_' && fail "has static initialisers"
fi

# Hardening: full RELRO, bind now, no executable stack, no text relocations.
echo "$segments" | grep -q GNU_RELRO || fail "no RELRO segment"
echo "$dynamic" | grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' || fail "not linked with BIND_NOW"
echo "$segments" | awk '$1 == "GNU_STACK"' | grep -q 'RWE' && fail "executable stack"
echo "$segments" | grep -q GNU_STACK || fail "no GNU_STACK note: stack may be executable"
echo "$dynamic" | grep -q TEXTREL && fail "has text relocations"
echo "$symbols" | grep -q '__stack_chk_fail' || fail "built without the stack protector"

[ "$status" -eq 0 ] && echo "$me: $target $lib exports $(echo "$expected" | tr '\n' ' ')and nothing else; surface ok"
exit "$status"
