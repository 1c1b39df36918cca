#!/bin/sh
# Installs the native and the armhf build with DESTDIR, as a packager would,
# to a prefix other than the one they were configured with, then builds
# the consumer programs of tests/ out of the tree against each installed
# copy, with pkg-config and with find_package, and runs them (the armhf
# ones under qemu-arm).  Expects scripts/test.sh to have built build/gcc
# and build/armhf.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
top=$PWD
prefix=/opt/pkg_utils

echo "== packager build: no tests, neither GoogleTest nor Google Benchmark looked for"
cmake --no-warn-unused-cli -S . -B build/packager -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build/packager -j "$(nproc)" >/dev/null
echo "library built without the test tools"

for build in gcc armhf; do
    configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "build/$build/CMakeCache.txt")
    [ "$configured" != "$prefix" ] || { echo "consumers: build/$build is configured for $prefix itself" >&2; exit 1; }
    stage=$top/build/stage-$build
    rm -rf "$stage"
    DESTDIR=$stage cmake --install "build/$build" --prefix $prefix >/dev/null
    lib=$stage$prefix/lib/libpkg_utils.so
    [ -f "$stage$prefix/include/pkg_utils.hpp" ] || { echo "consumers: pkg_utils.hpp not installed" >&2; exit 1; }
    if readelf -d "$lib" | grep -qE '\((RPATH|RUNPATH)\)'; then
        echo "consumers: the installed $build library has an RPATH" >&2
        exit 1
    fi
    pc=$stage$prefix/lib/pkgconfig/pkg_utils.pc
    grep -qx "prefix=$prefix" "$pc" ||
        { echo "consumers: $pc names $(grep '^prefix=' "$pc"), installed to $prefix (configured for $configured)" >&2; exit 1; }

    case $build in
        gcc) cc=cc cxx=c++ toolchain="" run="" ;;
        armhf)
            cc=arm-linux-gnueabihf-gcc cxx=arm-linux-gnueabihf-g++ run=qemu-arm
            toolchain=-DCMAKE_TOOLCHAIN_FILE=$top/cmake/arm-linux-gnueabihf.cmake
            ;;
    esac
    echo "== $build, installed to $prefix (configured for $configured): pkg-config"
    flags=$(PKG_CONFIG_SYSROOT_DIR=$stage PKG_CONFIG_LIBDIR=$stage$prefix/lib/pkgconfig \
        pkg-config --cflags --libs pkg_utils)
    echo "pkg-config gives: $flags"
    case $flags in *bsd*) echo "consumers: libbsd leaks into the consumer's flags" >&2; exit 1 ;; esac
    out=$top/build/consumer-pkgconfig-$build
    # shellcheck disable=SC2086 # the flags are meant to split into words
    $cc -std=c99 -Wall -Wextra -Werror -pedantic tests/c_consumer.c $flags -o "$out-c"
    # shellcheck disable=SC2086
    $cxx -std=c++17 -Wall -Wextra -Wpedantic -Werror tests/cpp_consumer.cpp $flags -o "$out-cpp"
    # shellcheck disable=SC2086
    $cxx -std=c++17 -Wall -Wextra -Wpedantic -Werror -fno-exceptions -fno-rtti tests/cpp_consumer.cpp $flags \
        -o "$out-cpp-bare"
    for program in "$out-c" "$out-cpp" "$out-cpp-bare"; do
        LD_LIBRARY_PATH=$stage$prefix/lib $run "$program"
    done
    echo "C and C++ consumers built with pkg-config run"

    echo "== $build: find_package"
    out=$top/build/consumer-cmake-$build
    rm -rf "$out"
    # shellcheck disable=SC2086 # the toolchain option is empty or one word
    cmake -S tests/consumers -B "$out" $toolchain -DCMAKE_PREFIX_PATH=$stage$prefix \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
    cmake --build "$out"
    for program in c_consumer cpp_consumer; do
        LD_LIBRARY_PATH=$stage$prefix/lib $run "$out/$program"
    done
    echo "C and C++ consumers built with find_package run"
done
