#!/bin/sh
# Installs the Debian packages that are missing: with `build`, only those
# that building the library and its example needs; otherwise those that
# building and testing it need, natively and for armhf.  Runs apt-get as
# root, or through sudo.
# usage: scripts/install-deps.sh [build|test]   (test by default)
set -eu

# libbsd-dev brings libbsd0 and libmd0, the message-digest library libbsd
# itself links.
build_packages="cmake make gcc g++ libbsd-dev"
test_packages="clang libclang-rt-14-dev binutils git libgtest-dev libbenchmark-dev libinih-dev
    clang-format clang-tidy cppcheck valgrind abigail-tools mandoc pkg-config busybox python3 hyperfine locales strace jq shellcheck
    libdpkg-dev emacs-nox bash-completion
    g++-arm-linux-gnueabihf qemu-user qemu-system-arm cpio
    libc6:armhf libstdc++6:armhf libbsd-dev:armhf libgtest-dev:armhf libbenchmark-dev:armhf libinih-dev:armhf
    libdpkg-dev:armhf"
case ${1:-} in
    build) packages=$build_packages ;;
    "" | test) packages="$build_packages $test_packages" ;;
    *) echo "usage: scripts/install-deps.sh [build|test]" >&2; exit 2 ;;
esac

as_root=""
[ "$(id -u)" -eq 0 ] || as_root=sudo

missing=""
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing="$missing $package"
done
[ -z "$missing" ] && exit 0

echo "install-deps: installing$missing"
case $missing in
    *:armhf*) dpkg --print-foreign-architectures | grep -qx armhf || $as_root dpkg --add-architecture armhf ;;
esac
$as_root apt-get update -q
# shellcheck disable=SC2086 # the list is meant to split into words
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing
