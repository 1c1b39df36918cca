#!/bin/sh
# Builds the library, its example and the pkginfo command, lays out a
# sample package in the software tree under /tmp/sw (never overwriting a
# file already there), then locates and reads it, from C and from a shell,
# and shows what a missing package gives.  Removes exactly what it laid
# out, and nothing else.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
install_deps build
configure build/demo default -DBUILD_TESTING=OFF >/dev/null
compile build/demo >/dev/null
show=build/demo/examples/pkginfo_show
pkginfo() { build/demo/pkginfo/pkginfo "$@"; }

sample=/tmp/sw/fp/0/0/core/mount/.pkginfo
# What the demo made, deepest last, so that it is removed in reverse.
made=""
cleanup() {
    for path in $made; do
        if [ -d "$path" ]; then rmdir "$path"; else rm -f "$path"; fi
    done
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
echo "\$ pkginfo version fp 0 -1 no_such_package"
pkginfo version fp 0 -1 no_such_package || echo "(exit status $?)"
