#!/bin/sh
# Runs every example of pkginfo(1)'s FINDINGS, each in a directory and a
# root of its own: its commands after the "$ " prompt, which make a file
# or a tree (the tree below the root, as --root takes it), then its check
# command, `pkginfo check info` where it shows none; and holds that check
# prints exactly the lines shown, the root's paths as the live tree's.
# usage: check_findings.sh IN_PRIVATE_TREE PKGINFO MAN_PAGE
# Exits 77 (skipped) where the system allows no private tree, in which the
# examples run so that none can reach the machine's /tmp/sw.
set -eu
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"
parse_in_c_locale
if [ -z "${CHECK_FINDINGS_INSIDE:-}" ]; then
    CHECK_FINDINGS_INSIDE=1 exec "$1" sh "$0" "$@"
fi
pkginfo=$2 man_page=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each example, a directory: its commands and the lines shown, roff's
# escapes undone.
awk -v work="$work" '
    /^\.Sh / { inside = $2 == "FINDINGS"; next }
    !inside { next }
    /^\.It / { n++; next }
    /^\.Dl / {
        line = substr($0, 5)
        gsub(/\\e/, "\\", line)
        gsub(/\\&/, "", line)
        dir = work "/" n
        system("mkdir -p \"" dir "\"")
        if (line ~ /^\$ /) print substr(line, 3) >(dir "/commands")
        else print line >(dir "/shown")
    }
' "$man_page"
examples=0
for example in "$work"/*; do
    [ -f "$example/shown" ] || continue
    examples=$((examples + 1))
    mkdir "$example/root" "$example/here"
    touch "$example/commands"
    grep -q '^pkginfo ' "$example/commands" || echo 'pkginfo check info' >>"$example/commands"
    # The tree lies below the example's root, ../root from where it runs.
    sed 's|/tmp/sw|../root/tmp/sw|g' "$example/commands" >"$example/rooted"
    got=$(cd "$example/here" && PKGINFO=$pkginfo sh -c 'pkginfo() { "$PKGINFO" --root ../root "$@"; }; . ../rooted' \
        2>/dev/null | sed 's|\.\./root/tmp/sw|/tmp/sw|g') || true
    if [ "$got" != "$(cat "$example/shown")" ]; then
        fail "the example of $(head -n 1 "$example/shown" | sed 's/.*\[\(.*\)\]$/\1/') prints otherwise:"
        sed 's/^/    shown: /' "$example/shown" >&2
        echo "$got" | sed 's/^/    got:   /' >&2
    fi
done
[ "$examples" -ge 20 ] || fail "found $examples examples in $man_page's FINDINGS, not 20 or more"
exit "$status"
