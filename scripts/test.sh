#!/bin/sh
# Builds the library, its tests and benchmark with g++ and with clang,
# warnings as errors, and runs every test.  The caller's CFLAGS, CXXFLAGS,
# LDFLAGS and CMAKE_BUILD_TYPE are passed through untouched.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

for compiler in gcc clang; do
    case $compiler in
        gcc) cc=gcc cxx=g++ ;;
        clang) cc=clang cxx=clang++ ;;
    esac
    echo "== $compiler"
    cmake -S . -B "build/$compiler" -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON ${CMAKE_BUILD_TYPE:+-DCMAKE_BUILD_TYPE=$CMAKE_BUILD_TYPE}
    cmake --build "build/$compiler" -j "$(nproc)"
    ctest --test-dir "build/$compiler" --output-on-failure -j "$(nproc)"
done
