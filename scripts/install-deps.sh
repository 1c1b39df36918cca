#!/bin/sh
# Installs the Debian packages that building and testing the library need,
# when any is missing.  Runs apt-get as root, or through sudo.
set -eu

packages="cmake make g++ gcc clang binutils libbsd-dev libgtest-dev libbenchmark-dev"

missing=""
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing="$missing $package"
done
[ -z "$missing" ] && exit 0

echo "install-deps: installing$missing"
as_root=""
[ "$(id -u)" -eq 0 ] || as_root=sudo
$as_root apt-get update -q
# shellcheck disable=SC2086 # the list is meant to split into words
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing
