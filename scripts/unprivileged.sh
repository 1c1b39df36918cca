#!/bin/sh
# Runs the native test suite (build/gcc, which scripts/test.sh builds) as an
# unprivileged user, as a platform engineer would on a card: as nobody when
# started as root, against a /tmp/sw owned by root that nobody may write.
# A /tmp/sw made for the run is removed after it; one that was there is
# listed before and after, and must not change.
set -eu
cd "$(dirname "$0")/.."
build=build/gcc
[ -f $build/CTestTestfile.cmake ] || { echo "unprivileged: build $build first (scripts/test.sh)" >&2; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
    echo "== the test suite as $(id -un)"
    exec ctest --test-dir $build --output-on-failure -j "$(nproc)"
fi

made_tree=""
if [ ! -e /tmp/sw ]; then
    mkdir -m 0755 /tmp/sw
    made_tree=yes
fi
before=$(scripts/tree-listing.sh)
# ctest keeps its logs in the build tree, which is root's.
mkdir -p $build/Testing
chown -R nobody $build/Testing
status=0
echo "== the test suite as nobody, /tmp/sw owned by root"
setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
    ctest --test-dir $build --output-on-failure -j "$(nproc)" || status=$?
chown -R root:root $build/Testing
after=$(scripts/tree-listing.sh)
[ -z "$made_tree" ] || rmdir /tmp/sw
[ $status -eq 0 ] || { echo "unprivileged: tests failed as nobody" >&2; exit $status; }
if [ "$before" != "$after" ]; then
    echo "unprivileged: /tmp/sw changed; before:" >&2
    echo "$before" >&2
    echo "after:" >&2
    echo "$after" >&2
    exit 1
fi
echo "unprivileged: every test passed as nobody; /tmp/sw unchanged ($(echo "$after" | wc -l) entries)"
