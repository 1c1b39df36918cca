#!/bin/sh
# Writes each help screen of pkginfo, as it prints it, to
# tests/command/help/, where the suite holds the command to them byte for
# byte: run it where the help is meant to change, and review the change.
# Takes build/gcc's pkginfo, or the one PKGINFO names.
# usage: scripts/regenerate-help.sh
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
parse_in_c_locale
pkginfo=${PKGINFO:-build/gcc/pkginfo/pkginfo}
[ -x "$pkginfo" ] || die "build build/gcc first (scripts/test.sh gcc-build), or name a pkginfo in PKGINFO"
"$pkginfo" --help >tests/command/help/pkginfo.txt
for subcommand in path name version card-types show list check compare-versions; do
    "$pkginfo" "$subcommand" --help >"tests/command/help/$subcommand.txt"
done
