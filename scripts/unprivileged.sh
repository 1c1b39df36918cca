#!/bin/sh
# Runs the native test suite as an unprivileged user, as a platform engineer
# would on a card: as nobody when started as root, against a /tmp/sw owned
# by root that nobody may write.  Nobody may not reach the checkout (under
# /root, say, or made with umask 077), so the checkout and build/gcc are
# copied to a directory of the run's own, which nobody owns, and, in a
# mount namespace of the run's own, shown to nobody at the checkout's own
# path, where the build's paths point: nobody runs the very programs the
# g++ build made.  Where no mount namespace can be made, nobody builds the
# copy again where it lies, with the same compilers, and tests that.  A
# /tmp/sw made for the run is removed after it; one that was there is
# listed before and after, and must not change.  Started by another user,
# runs the suite of build/gcc (scripts/test.sh builds it) as that user.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh

if [ "$(id -u)" -ne 0 ]; then
    [ -f build/gcc/CTestTestfile.cmake ] || die "build build/gcc first (scripts/test.sh)"
    echo "== the test suite as $(id -un)"
    run_ctest "as $(id -un)" build/gcc
    exit 0
fi

as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env "$@"; }
[ -f build/gcc/CTestTestfile.cmake ] || configure build/gcc gcc
compile build/gcc >/dev/null
stage=$(mktemp -d "${TMPDIR:-/tmp}/pkg_utils-unprivileged.XXXXXX")
made_tree=""
cleanup() {
    rm -rf "$stage"
    [ -z "$made_tree" ] || rmdir /tmp/sw
}
trap cleanup EXIT
copy=$stage/checkout
mkdir "$copy"
tar -C . --exclude=./build -cf - . build/gcc | tar -C "$copy" -xf -
chown -R nobody:nogroup "$stage"
chmod 0755 "$stage" "$copy"
if ! as_nobody test -x "$copy"; then
    skipped "unprivileged: nobody cannot reach $stage (TMPDIR=${TMPDIR:-/tmp}): a directory on the way is closed to others"
    exit 0
fi

if [ ! -e /tmp/sw ]; then
    mkdir -m 0755 /tmp/sw
    made_tree=yes
fi
before=$(scripts/tree-listing.sh)
status=0
jobs=$((2 * $(nproc)))
if unshare -m --propagation private true 2>/dev/null; then
    echo "== the test suite of build/gcc as nobody, at $PWD in a mount namespace, /tmp/sw owned by root"
    # shellcheck disable=SC2016 # expanded by the namespace's shell
    unshare -m --propagation private sh -c '
        checkout=$1 copy=$2 jobs=$3
        as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env "$@"; }
        # The highest directory on the way that nobody cannot search gives
        # way to an open tmpfs, in which the way to the checkout is made.
        rest=${checkout#/} at=""
        while :; do
            at="$at/${rest%%/*}"
            if ! as_nobody test -x "$at"; then
                mount -t tmpfs -o mode=0755 pkg_utils-unprivileged "$at"
                (umask 022 && mkdir -p "$checkout")
                break
            fi
            case $rest in */*) rest=${rest#*/} ;; *) break ;; esac
        done
        mount --bind "$copy" "$checkout"
        as_nobody sh -c "cd \"\$1\" && ctest --test-dir build/gcc --output-on-failure -j $jobs" - "$checkout"
    ' - "$PWD" "$copy" "$jobs" || status=$?
else
    echo "== the test suite as nobody, built again in $copy, /tmp/sw owned by root"
    # shellcheck disable=SC2016 # expanded by nobody's shell
    as_nobody env CFLAGS="${CFLAGS:-}" CXXFLAGS="${CXXFLAGS:-}" LDFLAGS="${LDFLAGS:-}" \
        ${CMAKE_BUILD_TYPE:+"CMAKE_BUILD_TYPE=$CMAKE_BUILD_TYPE"} sh -c 'cd "$1" && . scripts/lib.sh &&
        rm -rf build && { configure build/gcc gcc && compile build/gcc; } >build.log 2>&1 ||
            { tail -n 40 build.log; exit 1; }
        ctest --test-dir build/gcc --output-on-failure -j "$2"' - "$copy" "$jobs" || status=$?
fi
report_ctest_skips "as nobody" "$copy/build/gcc/Testing/Temporary/LastTest.log"
after=$(scripts/tree-listing.sh)
[ $status -eq 0 ] || die "tests failed as nobody"
[ "$before" = "$after" ] || die "/tmp/sw changed; before:
$before
after:
$after"
echo "unprivileged: every test passed as nobody; /tmp/sw unchanged ($(echo "$after" | wc -l) entries)"
