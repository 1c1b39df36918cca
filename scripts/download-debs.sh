#!/bin/sh
# Downloads Debian packages into DIR without installing them, each unless a
# .deb of it is already there; updates the package lists once if a download
# fails, then tries again.
# usage: scripts/download-debs.sh DIR PACKAGE[:ARCH]...
set -eu
dir=$1
shift
mkdir -p "$dir"
for package in "$@"; do
    name=${package%%:*}
    ls "$dir/${name}_"*.deb >/dev/null 2>&1 && continue
    (cd "$dir" && apt-get download "$package" 2>/dev/null) ||
        (apt-get update -q && cd "$dir" && apt-get download "$package")
done
