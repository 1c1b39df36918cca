#!/bin/sh
# Builds the library and its example for armhf against a sysroot, as a
# platform team builds against its SDK's: one made here from Debian's armhf
# packages, unpacked with dpkg-deb and never installed.  The compilers are
# clang for the arm-linux-gnueabihf target, which take headers, start
# files, the compiler runtime and libraries from the sysroot alone.  Fails
# if any file from outside the sysroot (the host's multiarch directories,
# the cross toolchain's own C library) enters a link, or if the library
# needs more than libc, libbsd and the loader.  Then runs the example from
# the sysroot under qemu-arm -L.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
parse_in_c_locale
install_deps test
top=$(pwd -P)
work=$top/build/arm-sysroot
sysroot=$work/sysroot
debs=$work/debs
packages="libc6 libc6-dev linux-libc-dev libbsd0 libbsd-dev libmd0 libmd-dev libgcc-s1 libgcc-12-dev libstdc++6
    libstdc++-12-dev"

# shellcheck disable=SC2046 # one word a package
scripts/download-debs.sh "$debs" $(for package in $packages; do echo "$package:armhf"; done)
rm -rf "$sysroot"
for deb in "$debs"/*.deb; do
    dpkg-deb -x "$deb" "$sysroot"
done
# Debian's development links point at absolute paths such as
# /lib/arm-linux-gnueabihf/libm.so.6, which would lead out of the sysroot
# into the host's own directories: point them within it.
find "$sysroot" -type l -lname '/*' | while read -r link; do
    target=$(readlink "$link")
    ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link"
done

build=$work/build
log=$work/build.log
rm -rf "$build"
# The caller's LDFLAGS stay; --trace lists every file each link reads.
(
    LDFLAGS="${LDFLAGS:-} -Wl,--trace"
    export LDFLAGS
    configure "$build" armhf -DCMAKE_SYSROOT="$sysroot" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_C_COMPILER_TARGET=arm-linux-gnueabihf \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_COMPILER_TARGET=arm-linux-gnueabihf -DBUILD_TESTING=OFF >/dev/null
)
cmake --build "$build" -j "$(nproc)" -- VERBOSE=1 >"$log" 2>&1 || { tail -n 40 "$log"; exit 1; }

# Every file a link read, archive members by their archive, links followed
# (a link inside the sysroot may lead out of it).  --trace prints each as a
# line of its own, /path or (/archive)member, among the build's commands,
# which are no files.
inputs=$(sed -n 's/^(\(\/[^)]*\)).*$/\1/p; /^\//p' "$log" | while IFS= read -r path; do
    [ -f "$path" ] || continue
    path=$(realpath "$path")
    case $path in "$build"/*) ;; *) echo "$path" ;; esac
done | sort -u)
[ -n "$inputs" ] || die "no link inputs traced in $log"
outside=$(echo "$inputs" | while IFS= read -r path; do
    case $path in "$sysroot"/*) ;; *) echo "$path" ;; esac
done)
[ -z "$outside" ] || die "links read files from outside the sysroot:
$outside"
echo "arm-sysroot: every one of the $(echo "$inputs" | wc -l) files the links read lies in the sysroot"

lib=$build/pkg_utils/libpkg_utils.so
needed=$(needed_of "$lib" | sort | tr '\n' ' ')
[ "$needed" = "ld-linux-armhf.so.3 libbsd.so.0 libc.so.6 " ] || die "the library needs $needed"
readelf -h "$lib" | grep -q 'Machine: *ARM' || die "$lib is not an ARM object"
echo "arm-sysroot: the library needs $needed"

# The example runs on the sysroot's own C library: a missing package gives
# its path and ENOENT for each entry, exit status 1.
example_status=0
output=$(LD_LIBRARY_PATH="$build/pkg_utils" qemu-arm -L "$sysroot" "$build/examples/pkginfo_show" 1 0 -1 \
    no_such_package_arm_sysroot 2>&1) || example_status=$?
echo "$output"
if [ "$example_status" -ne 1 ] ||
    ! echo "$output" | grep -q '/tmp/sw/fp/0/0/no_such_package_arm_sysroot/mount/.pkginfo'; then
    die "the example did not run as expected (status $example_status)"
fi
echo "arm-sysroot: built against the sysroot alone; the example runs on it"
