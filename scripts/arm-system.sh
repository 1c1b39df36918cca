#!/bin/sh
# Runs the armhf test programs on a real 32-bit ARM kernel: Debian's own
# linux-image-armmp:armhf booted under qemu-system-arm, from an initramfs
# that holds a static busybox, the test programs, the library and exactly
# the runtime libraries they need.  Its /init runs each program, prints a
# result line for each and a summary line, and powers off.  The programs'
# files lie on ext4 over a loop device: unlike tmpfs, it refuses to open a
# file past 2 GiB without large-file support.  The pkginfo tests run the
# command, with busybox's ash as the shell.  Fails if any
# program fails, if the summary line is missing, or after a time limit.
# Expects build/armhf (scripts/test.sh builds it; so does this script if it
# is missing).
# usage: scripts/arm-system.sh [SECONDS]   (the time limit, default 1800)
set -eu
# The tools' messages and order, as parsed here, whatever the machine's locale.
LC_ALL=C
export LC_ALL
cd "$(dirname "$0")/.."
limit=${1:-1800}
scripts/install-deps.sh
. scripts/skips.sh
top=$PWD
build=$top/build/armhf
work=$top/build/arm-system
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/arm-linux-gnueabihf.cmake" \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
fi
cmake --build "$build" -j "$(nproc)"

# Debian's packages, downloaded once and unpacked, never installed: the
# static busybox would otherwise take the host's /bin/busybox.
debs=$work/debs
kernel_package=$(apt-cache depends linux-image-armmp:armhf | sed -n 's/^ *Depends: \(linux-image-[^ ]*\)$/\1/p' | head -n 1)
[ -n "$kernel_package" ] || { echo "arm-system: no kernel package behind linux-image-armmp:armhf" >&2; exit 1; }
scripts/download-debs.sh "$debs" "$kernel_package" busybox-static:armhf
rm -rf "$work/kernel" "$work/busybox"
dpkg-deb -x "$(ls "$debs"/linux-image-*.deb | head -n 1)" "$work/kernel"
dpkg-deb -x "$(ls "$debs"/busybox-static_*.deb | head -n 1)" "$work/busybox"
vmlinuz=$(ls "$work"/kernel/boot/vmlinuz-* | head -n 1)

# The initramfs.
root=$work/root
rm -rf "$root"
mkdir -p "$root/bin" "$root/lib" "$root/tests" "$root/fuzz" "$root/proc" "$root/sys" "$root/dev" "$root/tmp" \
    "$root/scratch" "$root/modules"
# The modules of ext4 over a loop device, in the order they load.
modules="drivers/block/loop lib/crc16 fs/mbcache fs/jbd2/jbd2 crypto/crc32c_generic fs/ext4/ext4"
for module in $modules; do
    cp "$(ls -d "$work"/kernel/lib/modules/*/kernel)/$module.ko" "$root/modules/"
done
cp "$work/busybox/bin/busybox" "$root/bin/busybox"
cp -r fuzz/corpus fuzz/regressions "$root/fuzz/"
find "$build/tests" -type f -perm -u+x \( -name 'test_*' -o -name '*_consumer*' \) -exec cp {} "$root/tests/" \;
programs=$(ls "$root/tests")
cp "$build/fuzz/fuzz_reader" "$build/fuzz/fuzz_locator" "$root/tests/"
cp "$build/pkg_utils/libpkg_utils.so" "$root/lib/"
# The locales the tests use: C.UTF-8, and the test locale, which the ARM
# kernel's root has no localedef to build (locale files are the same on
# every little-endian machine).
mkdir -p "$root/usr/lib/locale" "$root/locales"
cp -r /usr/lib/locale/C.utf8 "$root/usr/lib/locale/"
localedef -c -f ISO-8859-1 -i tests/command/test_locale.def "$root/locales/pkgtest.ISO-8859-1" >/dev/null 2>&1 ||
    [ -f "$root/locales/pkgtest.ISO-8859-1/LC_CTYPE" ] || { echo "arm-system: cannot build the test locale" >&2; exit 1; }
cp "$build/pkginfo/pkginfo" "$root/bin/pkginfo"

# Exactly the shared libraries the programs need, from the multiarch
# directories, found by following NEEDED entries.
multiarch="/lib/arm-linux-gnueabihf /usr/lib/arm-linux-gnueabihf"
pending=$(for file in "$root"/tests/* "$root/lib/libpkg_utils.so" "$root/bin/pkginfo"; do
    readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
done | sort -u)
while [ -n "$pending" ]; do
    next=""
    for soname in $pending; do
        [ -e "$root/lib/$soname" ] && continue
        found=""
        for dir in $multiarch; do
            [ -e "$dir/$soname" ] && { found=$dir/$soname; break; }
        done
        [ -n "$found" ] || { echo "arm-system: $soname not found in $multiarch" >&2; exit 1; }
        cp -L "$found" "$root/lib/$soname"
        next="$next $(readelf -d "$found" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
    done
    pending=$(echo "$next" | tr ' ' '\n' | sort -u | grep . || true)
done
interpreter=$(readelf -l "$root/tests/c_consumer" | sed -n 's/.*Requesting program interpreter: \(.*\)\]/\1/p')
mkdir -p "$root$(dirname "$interpreter")"
[ -e "$root$interpreter" ] || cp -L "$interpreter" "$root$interpreter"
echo "arm-system: initramfs with $(ls "$root/tests" | wc -l) programs and $(ls "$root/lib" | wc -l) libraries"

{
    cat <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin LD_LIBRARY_PATH=/lib TMPDIR=/tmp
# The command the pkginfo tests run, as installed here.
export PKGINFO=/bin/pkginfo PKGINFO_EMULATOR= PKGINFO_LIBRARY_DIR=/lib PKGINFO_TEST_LOCPATH=/locales
# A boot packages' file, which this throwaway root may hold, so that
# pkginfo list shows one.
printf 'Name: rp_boot\n.Version: 1.0-boot\n.CardTypes: rp\n' >/.pkginfo
mount -t devtmpfs devtmpfs /dev
exec 0</dev/console 1>/dev/console 2>&1
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t tmpfs tmpfs /tmp
mkdir -p /dev/pts && mount -t devpts devpts /dev/pts
EOF
    echo "for module in $(for module in $modules; do basename "$module"; done | tr '\n' ' '); do"
    cat <<'EOF'
    insmod /modules/$module.ko || echo "arm-system: cannot load $module"
done
dd if=/dev/zero of=/tmp/scratch.img bs=1M count=0 seek=384 2>/dev/null
losetup /dev/loop0 /tmp/scratch.img && mke2fs -q /dev/loop0 >/dev/null && mount -t ext4 /dev/loop0 /scratch ||
    echo "arm-system: FAIL no ext4 scratch file system"
export TMPDIR=/scratch
echo "arm-system: kernel $(uname -r) on $(uname -m), $(nproc) processors, files on $(grep ' /scratch ' /proc/mounts)"
total=0
failed=0
run() {
    name=$1
    shift
    total=$((total + 1))
    start=$(date +%s)
    if (cd /tmp && timeout 300 "$@") >/tmp/output 2>&1; then
        echo "arm-system: PASS $name ($(($(date +%s) - start)) s)"
        awk -v program="$name" '
            /^\[ RUN      \] / { test = $4 }
            reason { print "arm-system: SKIP " program " " test ": " $0; reason = 0 }
            /: Skipped$/ { reason = 1 }' /tmp/output
    else
        status=$?
        failed=$((failed + 1))
        tail -n 40 /tmp/output
        echo "arm-system: FAIL $name (exit status $status)"
    fi
}
EOF
    for name in $programs; do
        case $name in
            # python3, which reads the JSON back, is not in the initramfs;
            # those tests run natively and under qemu-arm.
            test_pkginfo_quoting) echo "run $name /tests/$name --gtest_filter=-JsonOutput.*" ;;
            *) echo "run $name /tests/$name" ;;
        esac
    done
    for part in reader locator; do
        echo "run fuzz_${part}_replay /tests/fuzz_$part /fuzz/corpus/$part /fuzz/regressions/$part"
    done
    cat <<'EOF'
echo "arm-system: summary: $total programs, $failed failed"
poweroff -f
EOF
} >"$root/init"
chmod +x "$root/init"
# Modes of its own, whatever the umask and the build's: the unprivileged
# checks run as nobody there.
chmod -R u=rwX,go=rX "$root"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/initramfs.gz"

echo "== booting $(basename "$vmlinuz") under qemu-system-arm (limit ${limit}s)"
console=$work/console.log
status=0
# No more processors than the machine has: on two cores, four would spin
# on each other's locks, and the threaded tests take minutes.
processors=$(nproc)
[ "$processors" -le 4 ] || processors=4
timeout "$limit" qemu-system-arm -M virt -cpu cortex-a15 -smp "$processors" -m 1024 -nographic -no-reboot -net none \
    -kernel "$vmlinuz" -initrd "$work/initramfs.gz" -append "console=ttyAMA0 rdinit=/init panic=-1 quiet" \
    </dev/null >"$console.raw" 2>&1 || status=$?
tr -d '\r' <"$console.raw" >"$console"
grep -v '^arm-system:' "$console" | tail -n 5
grep '^arm-system:' "$console" || true
[ "$status" -eq 124 ] && { echo "arm-system: no end within ${limit}s; console in $console" >&2; exit 1; }
[ "$status" -eq 0 ] || { echo "arm-system: qemu-system-arm failed (status $status); console in $console" >&2; exit 1; }

grep '^arm-system: SKIP ' "$console" | while IFS= read -r line; do
    skipped "arm-system: ${line#arm-system: SKIP }"
done
summary=$(grep '^arm-system: summary:' "$console" || true)
[ -n "$summary" ] || { echo "arm-system: no summary line; console in $console" >&2; exit 1; }
grep -q '^arm-system: FAIL' "$console" && { echo "arm-system: programs failed; console in $console" >&2; exit 1; }
case $summary in
    *", 0 failed") echo "arm-system: every program passed on the 32-bit kernel" ;;
    *) echo "arm-system: $summary" >&2; exit 1 ;;
esac
