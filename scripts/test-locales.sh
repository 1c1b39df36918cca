#!/bin/sh
# Builds the tests' locales of 8-bit codesets, pkgtest.ISO-8859-1 and
# pkgtest.CP1255, from tests/command/test_locale.def into DIR, for
# LOCPATH.  Locale files are the same on every little-endian machine, so
# they serve the ARM runs too.  Where there is no localedef, says so and
# builds nothing.
# usage: scripts/test-locales.sh DIR
set -eu
top=$(dirname "$0")/..
. "$top/scripts/lib.sh"
[ $# -eq 1 ] || die "usage: scripts/test-locales.sh DIR"
if ! command -v localedef >/dev/null 2>&1; then
    echo "skipped: the tests' 8-bit locales: no localedef here"
    exit 0
fi
mkdir -p "$1"
for charmap in ISO-8859-1 CP1255; do
    # localedef gives 1 for the categories the definition leaves out.
    localedef -c -f "$charmap" -i "$top/tests/command/test_locale.def" "$1/pkgtest.$charmap" >/dev/null 2>&1 ||
        [ -f "$1/pkgtest.$charmap/LC_CTYPE" ] || die "cannot build the test locale in $charmap"
done
