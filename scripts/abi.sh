#!/bin/sh
# Compares the ABI of fresh builds of the library, for x86-64 and for the
# armhf target it ships on, with the committed baselines
# abi/libpkg_utils.<target>.abi: any change to the exported functions or
# their signatures fails.  With --update, writes the baselines instead, for
# a change of the interface made on purpose.
# usage: scripts/abi.sh [--update]
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
parse_in_c_locale
install_deps test
update=no
[ "${1:-}" != "--update" ] || update=yes

for target in x86-64 armhf; do
    # Builds of their own: the comparison needs the debug information of an
    # optimised build, whatever build type the caller chose elsewhere.
    case $target in
        x86-64) build=build/abi compilers=gcc ;;
        armhf) build=build/abi-armhf compilers=armhf ;;
    esac
    configure "$build" "$compilers" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
    compile "$build" pkg_utils >/dev/null
    lib=$build/pkg_utils/libpkg_utils.so
    baseline=abi/libpkg_utils.$target.abi

    if [ "$update" = yes ]; then
        abidw --no-corpus-path --no-comp-dir-path --no-show-locs --headers-dir pkg_utils --drop-private-types \
            --out-file "$baseline" "$lib"
        echo "abi: wrote $baseline"
        continue
    fi
    if abidiff --headers-dir2 pkg_utils --drop-private-types --fail-no-debug-info "$baseline" "$lib"; then
        echo "abi: $target same as $baseline"
    else
        fail "the $target library's ABI differs from $baseline (abidiff status $?)"
    fi
done
if [ $status -ne 0 ]; then
    echo "$me: if the change is meant, run scripts/abi.sh --update and commit the baselines" >&2
fi
exit $status
