#!/bin/sh
# Builds the library and its example, then reads a sample package
# information file with it.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/demo -DBUILD_TESTING=OFF >/dev/null
cmake --build build/demo -j "$(nproc)" >/dev/null

sample=$(mktemp)
trap 'rm -f "$sample"' EXIT
printf 'Name: core\n.Version:  4.2.1-r7 \r\n.CardTypes: fp cc\nDescription: core services\n' >"$sample"
echo "$ cat $sample"
cat "$sample"
echo "$ read_pkginfo $sample"
build/demo/examples/read_pkginfo "$sample"
