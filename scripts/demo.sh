#!/bin/sh
# Builds the library, its example and the pkginfo command, lays out a
# sample package in the software tree under /tmp/sw (never overwriting a
# file already there), then locates and reads it, from C and from a shell,
# compares its version, shows what a missing package gives, and what check
# tells the author of a package file with a mistake in it, staged in a
# tree of its own.  Removes exactly what it laid out, and nothing else.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
install_deps build
configure build/demo default -DBUILD_TESTING=OFF >/dev/null
compile build/demo >/dev/null
show=build/demo/examples/pkginfo_show
command=$PWD/build/demo/pkginfo/pkginfo
pkginfo() { "$command" "$@"; }

sample=/tmp/sw/fp/0/0/core/mount/.pkginfo
# What the demo made, deepest last, so that it is removed in reverse.
made=""
stage=""
cleanup() {
    for path in $made; do
        if [ -d "$path" ]; then rmdir "$path"; else rm -f "$path"; fi
    done
    [ -z "$stage" ] || rm -r "$stage"
}
trap cleanup EXIT
dir=""
for part in tmp sw fp 0 0 core mount; do
    dir=$dir/$part
    if [ ! -e "$dir" ]; then
        mkdir "$dir"
        made="$dir $made"
    fi
done
if [ -e "$sample" ]; then
    echo "# $sample is already there; it is read as it is."
else
    printf 'Name: core\n.Version:  4.2.1-r7 \r\n.CardTypes: fp cc\nDescription: core services\n' >"$sample"
    made="$sample $made"
    echo "# laid out $sample (removed again at the end)"
fi

echo "\$ pkginfo_show 1 0 -1 core      # card type 1 (fp), slot 0, no subslot"
"$show" 1 0 -1 core
echo "\$ pkginfo_show 1 0 -1 no_such_package"
"$show" 1 0 -1 no_such_package || echo "(exit status $?)"
echo "\$ pkginfo version fp 0 -1 core"
pkginfo version fp 0 -1 core
echo "\$ info=\$(pkginfo show --shell fp 0 -1 core) && eval \"\$info\"; echo \"\$name \$version on \$card_types\""
info=$(pkginfo show --shell fp 0 -1 core) && eval "$info"
# shellcheck disable=SC2154 # set by the eval
echo "$name $version on $card_types"
echo "\$ pkginfo list --shell fp 0"
pkginfo list --shell fp 0
echo "\$ pkginfo list --json"
pkginfo list --json
# shellcheck disable=SC2016 # pkginfo's fields, not the shell's
printf '%s\n' '$ pkginfo list --format '"'"'${package} is at ${version}\n'"'"' fp 0'
# shellcheck disable=SC2016
pkginfo list --format '${package} is at ${version}\n' fp 0
echo "\$ pkginfo compare-versions \"\$version\" ge 4.2; echo \$?    # 0: it holds, 1: it does not"
held=0
pkginfo compare-versions "$version" ge 4.2 || held=$?
echo "$held"
echo "\$ pkginfo version fp 0 -1 no_such_package"
pkginfo version fp 0 -1 no_such_package || echo "(exit status $?)"

# A package file with a mistake in it, in a card's tree staged elsewhere.
stage=$(mktemp -d)
mkdir -p "$stage/tmp/sw/fp/0/0/dsp-fw/mount"
printf 'Name: dsp-fw\nVersion: 2.2\n.CardTypes: fp\n' >"$stage/tmp/sw/fp/0/0/dsp-fw/mount/.pkginfo"
echo "# staged dsp-fw, whose author wrote 'Version:' for '.Version:', in a tree of its own"
echo "\$ cd \$stage && pkginfo --root . check fp"
(cd "$stage" && pkginfo --root . check fp) || echo "(exit status $?)"
