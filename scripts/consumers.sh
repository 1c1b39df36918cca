#!/bin/sh
# Installs the native and the armhf build with DESTDIR, as a packager would,
# then builds tests/c_consumer.c out of the tree against each installed copy:
# with pkg-config (native and armhf, the latter run under qemu-arm) and with
# find_package (native).  Every program must build and run.  Expects
# scripts/test.sh to have built build/gcc and build/armhf.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
top=$PWD
prefix=/usr/local

echo "== packager build: no tests, neither GoogleTest nor Google Benchmark looked for"
cmake --no-warn-unused-cli -S . -B build/packager -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build/packager -j "$(nproc)" >/dev/null
echo "library built without the test tools"

for build in gcc armhf; do
    stage=$top/build/stage-$build
    rm -rf "$stage"
    DESTDIR=$stage cmake --install "build/$build" --prefix $prefix >/dev/null
    lib=$stage$prefix/lib/libpkg_utils.so
    if readelf -d "$lib" | grep -qE '\((RPATH|RUNPATH)\)'; then
        echo "consumers: the installed $build library has an RPATH" >&2
        exit 1
    fi

    case $build in
        gcc) cc=cc run="" ;;
        armhf) cc=arm-linux-gnueabihf-gcc run=qemu-arm ;;
    esac
    echo "== $build: pkg-config"
    flags=$(PKG_CONFIG_SYSROOT_DIR=$stage PKG_CONFIG_LIBDIR=$stage$prefix/lib/pkgconfig \
        pkg-config --cflags --libs pkg_utils)
    echo "pkg-config gives: $flags"
    case $flags in *bsd*) echo "consumers: libbsd leaks into the consumer's flags" >&2; exit 1 ;; esac
    out=$top/build/consumer-pkgconfig-$build
    # shellcheck disable=SC2086 # the flags are meant to split into words
    $cc -std=c99 -Wall -Wextra -Werror -pedantic tests/c_consumer.c $flags -o "$out"
    LD_LIBRARY_PATH=$stage$prefix/lib $run "$out"
    echo "consumer built with pkg-config runs"
done

echo "== gcc: find_package"
stage=$top/build/stage-gcc
cmake -S tests/consumers -B build/consumer-cmake -DCMAKE_PREFIX_PATH=$stage$prefix \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build/consumer-cmake
LD_LIBRARY_PATH=$stage$prefix/lib build/consumer-cmake/c_consumer
echo "consumer built with find_package runs"
