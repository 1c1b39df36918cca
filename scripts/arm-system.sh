#!/bin/sh
# Runs the armhf test programs on a real 32-bit ARM kernel: Debian's own
# linux-image-armmp:armhf booted under qemu-system-arm, from an initramfs
# that holds a static busybox, the test programs, the library and exactly
# the runtime libraries they need.  Its /init, scripts/arm-system-init,
# runs each program and prints a result line for each and a summary line.
# The pkginfo tests run the command, with busybox's ash as the shell.
# Fails if any program fails, if the summary line is missing, or after a
# time limit.
# Expects build/armhf (scripts/test.sh builds it; so does this script if it
# is missing).
# usage: scripts/arm-system.sh [SECONDS]   (the time limit, default 1800)
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
parse_in_c_locale
limit=${1:-1800}
install_deps test
top=$PWD
build=$top/build/armhf
work=$top/build/arm-system
[ -f "$build/CMakeCache.txt" ] || configure "$build" armhf
compile "$build"

# Debian's packages, downloaded once and unpacked, never installed: the
# static busybox would otherwise take the host's /bin/busybox.
debs=$work/debs
kernel_package=$(apt-cache depends linux-image-armmp:armhf | sed -n 's/^ *Depends: \(linux-image-[^ ]*\)$/\1/p' | head -n 1)
[ -n "$kernel_package" ] || die "no kernel package behind linux-image-armmp:armhf"
scripts/download-debs.sh "$debs" "$kernel_package" busybox-static:armhf
rm -rf "$work/kernel" "$work/busybox"
# first PATH...: the first of the paths a pattern gave.
first() { echo "$1"; }
dpkg-deb -x "$(first "$debs"/linux-image-*.deb)" "$work/kernel"
dpkg-deb -x "$(first "$debs"/busybox-static_*.deb)" "$work/busybox"
vmlinuz=$(first "$work"/kernel/boot/vmlinuz-*)

# The initramfs.
root=$work/root
rm -rf "$root"
mkdir -p "$root/bin" "$root/lib" "$root/tests" "$root/fuzz" "$root/proc" "$root/sys" "$root/dev" "$root/tmp" \
    "$root/scratch" "$root/modules"
# The modules of ext4 over a loop device, in the order they load.
modules="drivers/block/loop lib/crc16 fs/mbcache fs/jbd2/jbd2 crypto/crc32c_generic fs/ext4/ext4"
for module in $modules; do
    cp "$work"/kernel/lib/modules/*/kernel/"$module.ko" "$root/modules/"
    basename "$module" >>"$root/modules/order"
done
cp "$work/busybox/bin/busybox" "$root/bin/busybox"
cp -r fuzz/corpus fuzz/regressions "$root/fuzz/"
cp -r tests/command/help "$root/help"
find "$build/tests" -type f -perm -u+x \( -name 'test_*' -o -name '*_consumer*' \) -exec cp {} "$root/tests/" \;
for corpus in fuzz/corpus/*; do
    part=${corpus##*/}
    cp "$build/fuzz/fuzz_$part" "$root/fuzz/"
done
cp "$build/pkg_utils/libpkg_utils.so" "$root/lib/"
# The locales the tests use: C.UTF-8, and the test locales, which the ARM
# kernel's root has no localedef to build (locale files are the same on
# every little-endian machine), with the C library's converters for their
# codesets, by which a byte is known as its character.
mkdir -p "$root/usr/lib/locale" "$root/locales"
cp -r /usr/lib/locale/C.utf8 "$root/usr/lib/locale/"
scripts/test-locales.sh "$root/locales"
[ -f "$root/locales/pkgtest.CP1255/LC_CTYPE" ] || die "no test locales for the ARM kernel's root"
gconv=/usr/lib/arm-linux-gnueabihf/gconv
mkdir -p "$root$gconv"
cp -r "$gconv/gconv-modules" "$gconv/gconv-modules.cache" "$gconv/gconv-modules.d" "$gconv/ISO8859-1.so" \
    "$gconv/CP1255.so" "$root$gconv/"
cp "$build/pkginfo/pkginfo" "$root/bin/pkginfo"
cp "$build/tests/support/without_openat2" "$root/bin/without_openat2"

# Exactly the shared libraries the programs need, from the multiarch
# directories, found by following NEEDED entries.
multiarch="/lib/arm-linux-gnueabihf /usr/lib/arm-linux-gnueabihf"
pending=$(for file in "$root"/tests/* "$root"/fuzz/fuzz_* "$root/lib/libpkg_utils.so" "$root/bin/pkginfo" \
    "$root/bin/without_openat2"; do
    needed_of "$file"
done | sort -u)
while [ -n "$pending" ]; do
    next=""
    for soname in $pending; do
        [ -e "$root/lib/$soname" ] && continue
        found=""
        for dir in $multiarch; do
            [ -e "$dir/$soname" ] && { found=$dir/$soname; break; }
        done
        [ -n "$found" ] || die "$soname not found in $multiarch"
        cp -L "$found" "$root/lib/$soname"
        next="$next $(needed_of "$found")"
    done
    pending=$(echo "$next" | tr ' ' '\n' | sort -u | grep . || true)
done
interpreter=$(readelf -l "$root/tests/c_consumer" | sed -n 's/.*Requesting program interpreter: \(.*\)\]/\1/p')
mkdir -p "$root$(dirname "$interpreter")"
[ -e "$root$interpreter" ] || cp -L "$interpreter" "$root$interpreter"
echo "arm-system: initramfs with $(find "$root/tests" -type f | wc -l) programs and $(find "$root/lib" -type f | wc -l) libraries"

cp scripts/arm-system-init "$root/init"
chmod +x "$root/init"
# Modes of its own, whatever the umask and the build's: the unprivileged
# checks run as nobody there.
chmod -R u=rwX,go=rX "$root"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/initramfs.gz"

echo "== booting $(basename "$vmlinuz") under qemu-system-arm (limit ${limit}s)"
console=$work/console.log
qemu_status=0
# No more processors than the machine has: on two cores, four would spin
# on each other's locks, and the threaded tests take minutes.
processors=$(nproc)
[ "$processors" -le 4 ] || processors=4
timeout "$limit" qemu-system-arm -M virt -cpu cortex-a15 -smp "$processors" -m 1024 -nographic -no-reboot -net none \
    -kernel "$vmlinuz" -initrd "$work/initramfs.gz" -append "console=ttyAMA0 rdinit=/init panic=-1 quiet" \
    </dev/null >"$console.raw" 2>&1 || qemu_status=$?
tr -d '\r' <"$console.raw" >"$console"
grep -v '^arm-system:' "$console" | tail -n 5
grep '^arm-system:' "$console" || true
[ "$qemu_status" -eq 124 ] && die "no end within ${limit}s; console in $console"
[ "$qemu_status" -eq 0 ] || die "qemu-system-arm failed (status $qemu_status); console in $console"

grep '^arm-system: SKIP ' "$console" | while IFS= read -r line; do
    skipped "arm-system: ${line#arm-system: SKIP }"
done
summary=$(grep '^arm-system: summary:' "$console" || true)
[ -n "$summary" ] || die "no summary line; console in $console"
grep -q '^arm-system: FAIL' "$console" && die "programs failed; console in $console"
case $summary in
    *", 0 failed") echo "arm-system: every program passed on the 32-bit kernel" ;;
    *) die "$summary" ;;
esac
