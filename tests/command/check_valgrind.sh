#!/bin/sh
# Runs the pkginfo command under valgrind's memcheck for the paths where it
# copies or cuts text into buffers of its own: messages about long paths
# at and past their cut, a long argument, JSON, shell and --format output of
# a file with long values, and compare-versions.  Any invalid access or
# leak fails it.
# usage: check_valgrind.sh PKGINFO WORK_DIRECTORY
set -eu
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"
parse_in_c_locale
pkginfo=$1 work=$2
if ! command -v valgrind >/dev/null; then
    echo "skipped: no valgrind here to run the command under"
    exit 0
fi
rm -rf "$work"
mkdir -p "$work"
printf 'Name: %s\n.Version: %s\n.CardTypes: \033]0;x\007 caf\303\251\n' "$(printf '%0250d' 0)" "$(printf '%0246d' 0)" \
    >"$work/long"
long_path() { printf '/%s' "$(printf "%0${1}d" 0 | sed 's/\(.\{200\}\)/\1\//g')"; }
# run ARGUMENT...: runs the command; a status of 99 is memcheck's.
run() {
    code=0
    valgrind -q --vgdb=no --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
        "$pkginfo" "$@" >/dev/null 2>"$work/err" || code=$?
    if [ "$code" -eq 99 ]; then
        fail "pkginfo $(echo "$*" | cut -c1-80): memcheck found faults:
$(cat "$work/err")"
    fi
}
for length in 1026 1027 1028 3000; do
    run name "$(long_path "$length")"
done
run path fp "$(printf '%05000d' 0)" 0 core
for form in --json --shell; do
    run show "$form" "$work/long"
done
# shellcheck disable=SC2016 # the command expands the format, not the shell
run show --format '${path;-30}|${name;300}|${version}|${card_types}\n' "$work/long"
run compare-versions 1:2.0~rc1-3 lt 1:2.0-1
run compare-versions '1 2' lt 2
[ "$status" -eq 0 ] && echo "$me: memcheck found nothing in 11 runs of the command"
exit "$status"
