#!/bin/sh
# Installs the Debian packages that building and testing the library need,
# natively and for armhf, when any is missing.  Runs apt-get as root, or
# through sudo.
set -eu

packages="cmake make g++ gcc clang libclang-rt-14-dev binutils git libbsd-dev libgtest-dev libbenchmark-dev libinih-dev
    clang-format clang-tidy cppcheck valgrind abigail-tools mandoc pkg-config
    g++-arm-linux-gnueabihf qemu-user qemu-system-arm cpio
    libc6:armhf libstdc++6:armhf libbsd-dev:armhf libgtest-dev:armhf libbenchmark-dev:armhf libinih-dev:armhf"

as_root=""
[ "$(id -u)" -eq 0 ] || as_root=sudo

missing=""
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing="$missing $package"
done
[ -z "$missing" ] && exit 0

echo "install-deps: installing$missing"
dpkg --print-foreign-architectures | grep -qx armhf || $as_root dpkg --add-architecture armhf
$as_root apt-get update -q
# shellcheck disable=SC2086 # the list is meant to split into words
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing
