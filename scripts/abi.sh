#!/bin/sh
# Compares the ABI of a fresh build of the library with the committed
# baseline abi/libpkg_utils.abi: any change to the exported functions or
# their signatures fails.  With --update, writes the baseline instead, for a
# change of the interface made on purpose.
# usage: scripts/abi.sh [--update]
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# A build of its own: the comparison needs the debug information of an
# optimised g++ build, whatever build type the caller chose elsewhere.
build=build/abi
cmake -S . -B $build -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build $build -j "$(nproc)" --target pkg_utils
lib=$build/pkg_utils/libpkg_utils.so
baseline=abi/libpkg_utils.abi

if [ "${1:-}" = "--update" ]; then
    abidw --no-corpus-path --no-comp-dir-path --no-show-locs --headers-dir pkg_utils --drop-private-types \
        --out-file $baseline $lib
    echo "abi: wrote $baseline"
    exit 0
fi
abidiff --headers-dir2 pkg_utils --drop-private-types --fail-no-debug-info $baseline $lib || {
    status=$?
    echo "abi: the library's ABI differs from $baseline (abidiff status $status);" >&2
    echo "abi: if the change is meant, run scripts/abi.sh --update and commit the baseline" >&2
    exit 1
}
echo "abi: same as $baseline"
