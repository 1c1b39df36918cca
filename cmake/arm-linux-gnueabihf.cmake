# Cross build for 32-bit ARM Linux, hard-float: Debian's armhf, which means
# ARMv7-A with VFPv3-D16 and Thumb-2, the baseline the cross compilers
# default to.  Other CPU flags (-mcpu, -mfpu, ...) come from the caller's
# CFLAGS and CXXFLAGS; this file sets none.
#
# Compilers: Debian's arm-linux-gnueabihf-gcc and -g++, unless the caller
# names others (CMAKE_C_COMPILER, CMAKE_CXX_COMPILER).
#
# Libraries and headers: without a sysroot, those of Debian's multiarch
# :armhf packages, which the cross compilers find by themselves, and the
# find-root modes below change nothing.  With a CMAKE_SYSROOT the caller
# passes (a vendor SDK's), the compilers get --sysroot and CMake's find_*
# calls look only inside the sysroot.  Debian's cross gcc still searches
# its own C library (/usr/arm-linux-gnueabihf) before any sysroot; to take
# everything from the sysroot, use the SDK's own compilers, or clang:
#   -DCMAKE_C_COMPILER=clang -DCMAKE_C_COMPILER_TARGET=arm-linux-gnueabihf
#   -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_COMPILER_TARGET=arm-linux-gnueabihf
#
# Programs of the build run under qemu-arm, which finds the multiarch loader
# and libraries by itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

if(NOT CMAKE_C_COMPILER)
  set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
endif()
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)

# Build tools come from the host; libraries, headers and packages from the
# sysroot alone when there is one.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
