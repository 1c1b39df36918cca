#!/bin/sh
# Compiles the README's C example against the build's library and runs it.
# Runs every shell example of pkginfo(1) and of the README, each as a script
# under `set -eu` in busybox's ash, against a sample tree in a private
# software tree: each must succeed.  Then, with one broken package, holds
# that every example that lists or checks a card's packages ends with the
# failure's status,
# and that the one that keeps the good rows shows them; and with a package
# that does not declare its card type, runs the examples that check that
# without `set -e`, and holds that each still stops with the failure's
# status.
# usage: check_examples.sh IN_PRIVATE_TREE PKGINFO MAN_PAGE README CC INCLUDE_DIR LIBRARY_DIR BUILD_DIR
# (CC: the compiler and its flags, separated by blanks; BUILD_DIR: where
# the C example is built and run, in the build tree, as TMPDIR may be
# mounted noexec.)
# Exits 77 (skipped) where the system allows no private tree.
set -eu
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"
parse_in_c_locale
if [ -z "${CHECK_EXAMPLES_INSIDE:-}" ]; then
    if ! command -v busybox >/dev/null; then
        echo "skipped: no busybox here to run the examples in its ash"
        exit 0
    fi
    CHECK_EXAMPLES_INSIDE=1 exec "$1" sh "$0" "$@"
fi
pkginfo=$2 man_page=$3 readme=$4 cc=$5 include_dir=$6 library_dir=$7 build_dir=$8
work=$(mktemp -d)
mkdir -p "$build_dir"
built=$(mktemp -d "$build_dir/example.XXXXXX")

put() { mkdir -p "$(dirname "$1")" && printf '%s' "$2" >"$1"; }
put /tmp/sw/fp/0/0/core/mount/.pkginfo "Name: core
.Version: 4.2.1-r7
.CardTypes: fp cc
"
put /tmp/sw/fp/3/0/dsp-fw/mount/.pkginfo "Name: dsp-fw
.Version: 2.1
.CardTypes: fp
"
put /tmp/sw/fp/3/1/net/mount/.pkginfo "Name: net
.Version: 1.0~rc1
.CardTypes: fp cc
"

# The examples, a file each: pkginfo(1)'s literal displays, its roff
# escapes undone, and the README's sh blocks.  A line shown at a "$ "
# prompt is a command, the lines after it are its output.
awk -v work="$work" '
    FILENAME ~ /\.1$/ && /^\.Bd -literal/ { n++; file = work "/man" n ".sh"; inside = 1; prompted = 0; next }
    FILENAME ~ /\.1$/ && /^\.Ed/ { inside = 0; next }
    FILENAME !~ /\.1$/ && /^```sh$/ { n++; file = work "/readme" n ".sh"; inside = 1; prompted = 0; next }
    FILENAME !~ /\.1$/ && /^```$/ { inside = 0; next }
    inside {
        line = $0
        if (FILENAME ~ /\.1$/) { gsub(/\\e/, "\\", line); gsub(/\\&/, "", line) }
        if (line ~ /^\$ /) { prompted = 1; print substr(line, 3) >file; next }
        if (!prompted) print line >file
    }
' "$man_page" "$readme"
[ -e "$work/man1.sh" ] || fail "no examples found in $man_page"

# The C example, as the README shows it and builds it, built and run in the
# build tree: a program in a noexec TMPDIR cannot be run, not even through
# the dynamic loader.
awk '/^```c$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$readme" >"$built/example.c"
[ -s "$built/example.c" ] || fail "no C example found in $readme"
# shellcheck disable=SC2086 # the compiler and its flags, a word each
if $cc -Wall -Wextra -Werror -I"$include_dir" -o "$built/example" "$built/example.c" -L"$library_dir" \
    -lpkg_utils 2>"$built/cc.err"; then
    out=$(LD_LIBRARY_PATH=$library_dir "$built/example") ||
        fail "the README's C example failed: $out"
    [ "$out" = "core is at version 4.2.1-r7" ] || fail "the README's C example printed '$out'"
else
    fail "the README's C example does not compile as shown: $(cat "$built/cc.err")"
fi

# pkginfo as a function, as the tests call it: TMPDIR may be mounted noexec.
prelude="pkginfo() { '$pkginfo' \"\$@\"; }"
have_jq=1
command -v jq >/dev/null || have_jq=0
# run_example EXAMPLE BEFORE AFTER: runs EXAMPLE in busybox's ash between
# the shell code BEFORE, which defines pkginfo, and AFTER, with a TMPDIR of
# its own, which it must leave empty however it ends; its output in $out,
# and its status.
run_example() {
    rm -rf "$work/tmp"
    mkdir "$work/tmp"
    run_example_status=0
    out=$(TMPDIR=$work/tmp busybox ash -c "$2; . '$1'; $3" 2>&1) || run_example_status=$?
    if [ -n "$(ls -A "$work/tmp")" ]; then
        fail "$(basename "$1") left what it made in TMPDIR behind"
    fi
    return "$run_example_status"
}
for example in "$work"/*.sh; do
    if [ "$have_jq" -eq 0 ] && grep -q 'jq ' "$example"; then
        echo "skipped: $(basename "$example"): no jq here"
        continue
    fi
    if ! run_example "$example" "set -eu; $prelude" :; then
        fail "$(basename "$example") failed under set -eu:"
        sed 's/^/    /' "$example" >&2
        echo "  it printed: $out" >&2
    fi
done

# A package of the fp card in slot 3 whose file is a directory, which list
# reports and passes over.
mkdir -p /tmp/sw/fp/3/0/broken/mount/.pkginfo
listing=0
for example in "$work"/*.sh; do
    grep -q 'pkginfo list\|pkginfo check fp' "$example" || continue
    if [ "$have_jq" -eq 0 ] && grep -q 'jq ' "$example"; then
        continue
    fi
    listing=$((listing + 1))
    if run_example "$example" "set -eu; $prelude" :; then
        fail "$(basename "$example") succeeded with a broken package: $out"
    elif grep -q 'is at' "$example" && { [ -n "${out##*dsp-fw is at 2.1*}" ] || [ -n "${out##*net is at 1.0~rc1*}" ]; }; then
        fail "$(basename "$example") lost the good rows with a broken package: $out"
    fi
done
[ "$listing" -ge 5 ] || fail "found $listing examples that list or check packages, not 5 or more"
rm -r /tmp/sw/fp/3/0/broken

# A check that fails, as the build steps' may: each example that checks
# stops with its status, and leaves nothing behind.
failing=0
for example in "$work"/*.sh; do
    grep -q ' check ' "$example" || continue
    failing=$((failing + 1))
    if run_example "$example" "set -eu; pkginfo() { case \" \$* \" in *' check '*) return 1 ;; esac; '$pkginfo' \"\$@\"; }" :; then
        fail "$(basename "$example") went on past a failing check: $out"
    fi
done
[ "$failing" -ge 3 ] || fail "found $failing examples that check, not 3 or more"

# A package of the fp card in slot 3 that does not declare fp.
put /tmp/sw/fp/3/0/stray/mount/.pkginfo "Name: stray
.Version: 1
.CardTypes: cc
"
checked=0
for example in "$work"/*.sh; do
    grep -q 'does not declare fp' "$example" || continue
    checked=$((checked + 1))
    if run_example "$example" "$prelude" "echo carried on" || [ -n "${out##*does not declare fp*}" ] ||
        [ -z "${out##*carried on*}" ]; then
        fail "$(basename "$example") carried on past a package that does not declare fp: $out"
    fi
done
[ "$checked" -eq 1 ] || fail "found $checked examples that check the card type, not 1 (pkginfo(1)'s)"
rm -rf "$work" "$built"
exit "$status"
