#!/bin/sh
# Installs the native and the armhf build with DESTDIR, as a packager would,
# to a prefix other than the one they were configured with, checks the
# installed pkginfo command and its page, then builds
# the consumer programs of tests/ out of the tree against each installed
# copy, with pkg-config and with find_package, and runs them (the armhf
# ones under qemu-arm).  Expects scripts/test.sh to have built build/gcc
# and build/armhf.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
parse_in_c_locale
install_deps test
top=$PWD
prefix=/opt/pkg_utils
stages=$(mktemp -d /tmp/pkg_utils-stages.XXXXXX)
trap 'rm -rf "$stages"' EXIT

echo "== packager build: no tests, neither GoogleTest nor Google Benchmark looked for"
configure build/packager default --no-warn-unused-cli -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
compile build/packager >/dev/null
echo "library built without the test tools"

for build in gcc armhf; do
    configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "build/$build/CMakeCache.txt")
    [ "$configured" != "$prefix" ] || die "build/$build is configured for $prefix itself"
    # pkg-config cannot take a sysroot whose path holds a blank, so the
    # stage is not below the checkout, whose path may.
    stage=$stages/$build
    DESTDIR=$stage cmake --install "build/$build" --prefix $prefix >/dev/null
    lib=$stage$prefix/lib/libpkg_utils.so
    [ -f "$stage$prefix/include/pkg_utils.hpp" ] || die "pkg_utils.hpp not installed"
    [ -f "$stage$prefix/share/man/man1/pkginfo.1" ] || die "pkginfo(1) not installed"
    [ -f "$stage$prefix/share/bash-completion/completions/pkginfo" ] || die "pkginfo's bash completion not installed"
    command=$stage$prefix/bin/pkginfo
    [ -x "$command" ] || die "bin/pkginfo not installed"
    if readelf -d "$command" | grep -qE '\((RPATH|RUNPATH)\)'; then
        die "the installed $build pkginfo has a run path"
    fi
    if readelf -d "$lib" | grep -qE '\((RPATH|RUNPATH)\)'; then
        die "the installed $build library has an RPATH"
    fi
    pc=$stage$prefix/lib/pkgconfig/pkg_utils.pc
    grep -qx "prefix=$prefix" "$pc" ||
        die "$pc names $(grep '^prefix=' "$pc"), installed to $prefix (configured for $configured)"

    case $build in
        gcc) cc=cc cxx=c++ run="" multiarch=$(gcc -print-multiarch) && set -- ;;
        armhf)
            cc=arm-linux-gnueabihf-gcc cxx=arm-linux-gnueabihf-g++ run=qemu-arm multiarch=arm-linux-gnueabihf
            set -- "-DCMAKE_TOOLCHAIN_FILE=$top/cmake/arm-linux-gnueabihf.cmake"
            ;;
    esac
    echo "== $build, installed to $prefix (configured for $configured): pkg-config"
    # The stage's own file, and libbsd's from the system, which it requires.
    pc_path=$stage$prefix/lib/pkgconfig:/usr/lib/$multiarch/pkgconfig:/usr/share/pkgconfig
    flags=$(PKG_CONFIG_SYSROOT_DIR=$stage PKG_CONFIG_LIBDIR=$pc_path pkg-config --cflags --libs pkg_utils)
    echo "pkg-config gives: $flags"
    case $flags in *bsd*) die "libbsd leaks into the consumer's flags" ;; esac
    static_libs=$(PKG_CONFIG_LIBDIR=$pc_path pkg-config --static --libs pkg_utils)
    echo "pkg-config --static gives: $static_libs"
    for lib in -lpkg_utils -lbsd -lmd; do
        case " $static_libs " in *" $lib "*) ;; *) die "--static lacks $lib" ;; esac
    done
    version=$(PKG_CONFIG_LIBDIR=$pc_path pkg-config --modversion pkg_utils)
    out=$top/build/consumer-pkgconfig-$build
    # shellcheck disable=SC2086 # the flags are meant to split into words
    $cc -std=c99 -Wall -Wextra -Werror -pedantic "-DPKG_UTILS_EXPECTED_VERSION=\"$version\"" tests/consumers/c_consumer.c \
        $flags -o "$out-c"
    # shellcheck disable=SC2086
    $cxx -std=c++17 -Wall -Wextra -Wpedantic -Werror tests/consumers/cpp_consumer.cpp $flags -o "$out-cpp"
    # shellcheck disable=SC2086
    $cxx -std=c++17 -Wall -Wextra -Wpedantic -Werror -fno-exceptions -fno-rtti tests/consumers/cpp_consumer.cpp $flags \
        -o "$out-cpp-bare"
    # shellcheck disable=SC2086
    warning=$($cxx -std=c++17 -Wall -fsyntax-only tests/consumers/cpp_dropped_result.cpp $flags 2>&1 || true)
    case $warning in
        *cpp_dropped_result.cpp:9:*nodiscard*) echo "a dropped result warns: $(echo "$warning" | grep -m 1 nodiscard)" ;;
        *) die "a dropped result does not warn: $warning" ;;
    esac
    for program in "$out-c" "$out-cpp" "$out-cpp-bare"; do
        LD_LIBRARY_PATH=$stage$prefix/lib $run "$program"
    done
    installed_version=$(LD_LIBRARY_PATH=$stage$prefix/lib $run "$command" --version)
    [ "$installed_version" = "pkginfo $version" ] ||
        die "installed pkginfo says '$installed_version', the library is $version"
    echo "installed $installed_version runs"
    echo "C and C++ consumers built with pkg-config run, version $version"

    echo "== $build: find_package"
    out=$top/build/consumer-cmake-$build
    rm -rf "$out"
    cmake -S tests/consumers -B "$out" "$@" "-DCMAKE_PREFIX_PATH=$stage$prefix" \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
    cmake --build "$out"
    # The 0.x package matches its own minor version alone.
    for request in 0.1 0.3; do
        if cmake -S tests/consumers -B "$out-$request" "$@" "-DCMAKE_PREFIX_PATH=$stage$prefix" \
            -DPKG_UTILS_REQUEST=$request >"$out-$request.log" 2>&1; then
            die "find_package(pkg_utils $request) accepts version $version"
        fi
    done
    echo "find_package(pkg_utils 0.1) and (0.3) refuse version $version"
    for program in c_consumer cpp_consumer; do
        LD_LIBRARY_PATH=$stage$prefix/lib $run "$out/$program"
    done
    echo "C and C++ consumers built with find_package run"
done
