#!/bin/sh
# Runs the native test suite as an unprivileged user, as a platform engineer
# would on a card: as nobody when started as root, against a /tmp/sw owned
# by root that nobody may write.  Nobody may not reach the checkout (under
# /root, say, or made with umask 077), so the sources are copied to a
# directory of the run's own, which nobody owns, and built and tested there
# by nobody, with the compilers of the native g++ build.  A /tmp/sw made for
# the run is removed after it; one that was there is listed before and
# after, and must not change.  Started by another user, runs the suite of
# build/gcc (scripts/test.sh builds it) as that user.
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
stage=$(mktemp -d "${TMPDIR:-/tmp}/pkg_utils-unprivileged.XXXXXX")
made_tree=""
cleanup() {
    rm -rf "$stage"
    [ -z "$made_tree" ] || rmdir /tmp/sw
}
trap cleanup EXIT
# The sources alone, as nobody's.
tar -C . --exclude=./build -cf - . | tar -C "$stage" -xf -
chown -R nobody:nogroup "$stage"
chmod 0755 "$stage"
if ! as_nobody test -x "$stage"; then
    skipped "unprivileged: nobody cannot reach $stage (TMPDIR=${TMPDIR:-/tmp}): a directory on the way is closed to others"
    exit 0
fi

if [ ! -e /tmp/sw ]; then
    mkdir -m 0755 /tmp/sw
    made_tree=yes
fi
before=$(scripts/tree-listing.sh)
status=0
echo "== the test suite as nobody, in $stage, /tmp/sw owned by root"
# The caller's flags and build type go through, as in the other builds.
# shellcheck disable=SC2016 # expanded by nobody's shell
as_nobody env CFLAGS="${CFLAGS:-}" CXXFLAGS="${CXXFLAGS:-}" LDFLAGS="${LDFLAGS:-}" \
    ${CMAKE_BUILD_TYPE:+"CMAKE_BUILD_TYPE=$CMAKE_BUILD_TYPE"} sh -c 'cd "$1" && . scripts/lib.sh &&
    { configure build gcc && compile build; } >build.log 2>&1 || { tail -n 40 build.log; exit 1; }
    ctest --test-dir build --output-on-failure -j "$(nproc)"' - "$stage" || status=$?
report_ctest_skips "as nobody" "$stage/build/Testing/Temporary/LastTest.log"
after=$(scripts/tree-listing.sh)
[ $status -eq 0 ] || die "tests failed as nobody"
[ "$before" = "$after" ] || die "/tmp/sw changed; before:
$before
after:
$after"
echo "unprivileged: every test passed as nobody; /tmp/sw unchanged ($(echo "$after" | wc -l) entries)"
