#!/bin/sh
# Holds the library's interface in its three places against each other: the
# export list (pkg_utils/pkg_utils.map), the header's declarations and the
# manual pages (their names, files and synopsis prototypes); and the C++
# header's functions and types against its page, pkg_utils.hpp(3); and the
# synopsis of pkginfo(1) against what pkginfo --help prints (build/gcc's,
# or $PKGINFO).
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
parse_in_c_locale

exported=$(sed -n 's/^ *\(pkg_[a-z_]*\);$/\1/p' pkg_utils/pkg_utils.map | sort)
# Prototypes as "type name(parameters)", one a line.
header=$(sed -n 's/^\([a-z][a-z_ ]*[a-z]\) \(pkg_[a-z_]*(.*)\);$/\1 \2/p' pkg_utils/include/pkg_utils.h | sort)
c_pages=$(for page in man/*.3; do [ "$page" = man/pkg_utils.hpp.3 ] || echo "$page"; done)
synopsis() {
    awk '
        /^\.Sh / { section = $2 }
        section == "SYNOPSIS" && /^\.Ft / { type = substr($0, 5) }
        section == "SYNOPSIS" && /^\.Fn / {
            n = split($0, field, "\"")
            params = ""
            for (i = 2; i <= n; i += 2) params = params (params == "" ? "" : ", ") field[i]
            print type " " $2 "(" params ")"
        }' "$1"
}
manual=$(for page in $c_pages; do
    [ -L "$page" ] && continue
    synopsis "$page"
done | sort)
man_names=$(for page in $c_pages; do
    [ -L "$page" ] && continue
    awk '/^\.Sh / { section = $2 } section == "NAME" && /^\.Nm / { print $2 }' "$page"
done | sort)
man_files=$(for page in $c_pages; do basename "$page" .3; done | sort)

names_of() { echo "$1" | sed 's/^.* \(pkg_[a-z_]*\)(.*$/\1/' | sort; }
# joined LINES: the lines as words of one line.
joined() { echo "$1" | tr '\n' ' ' | sed 's/ $//'; }
[ -n "$exported" ] || fail "no exported names in pkg_utils/pkg_utils.map"
[ "$(names_of "$header")" = "$exported" ] || fail "header declares '$(joined "$(names_of "$header")")', export list has '$(joined "$exported")'"
[ "$man_names" = "$exported" ] || fail "manual pages name '$(joined "$man_names")', export list has '$(joined "$exported")'"
[ "$man_files" = "$exported" ] || fail "manual page files are '$(joined "$man_files")', export list has '$(joined "$exported")'"
if [ "$manual" != "$header" ]; then
    fail "manual synopses differ from the header:"
    printf 'header: %s\n' "$header" >&2
    printf 'manual: %s\n' "$manual" >&2
fi

# The C++ header: its functions outside namespace detail, one a line as
# "type name(parameters)", and its enumeration, against its page.
cpp_header=$(awk '
    /^namespace detail/ { detail = 1 }
    /^} \/\/ namespace detail/ { detail = 0; next }
    !detail && /^(\[\[nodiscard\]\] )?inline / { sub(/inline /, ""); print }' pkg_utils/include/pkg_utils.hpp | sort)
cpp_manual=$(synopsis man/pkg_utils.hpp.3 | sort)
[ -n "$cpp_header" ] || fail "no functions found in pkg_utils/include/pkg_utils.hpp"
if [ "$cpp_manual" != "$cpp_header" ]; then
    fail "pkg_utils.hpp(3) synopsis differs from pkg_utils.hpp:"
    printf 'header: %s\n' "$cpp_header" >&2
    printf 'manual: %s\n' "$cpp_manual" >&2
fi
enum=$(grep '^enum class card_type' pkg_utils/include/pkg_utils.hpp)
grep -qxF "$enum" man/pkg_utils.hpp.3 || fail "pkg_utils.hpp(3) does not show the header's '$enum'"

# The command: its page's synopsis against what --help prints.
pkginfo=${PKGINFO:-build/gcc/pkginfo/pkginfo}
if [ -x "$pkginfo" ]; then
    help_synopsis=$("$pkginfo" --help |
        sed -n 's/^\(usage:\)\{0,1\} *\(pkginfo .*\)$/\2/p')
    man_synopsis=$(mandoc -Tascii -O width=200 man/pkginfo.1 | sed "s/.\x08//g" |
        awk '/^SYNOPSIS/ { on = 1; next } /^[A-Z]/ { on = 0 } on && NF { sub(/^ +/, ""); print }')
    if [ "$help_synopsis" != "$man_synopsis" ]; then
        fail "pkginfo(1) synopsis differs from pkginfo --help:"
        printf 'help:   %s\n' "$help_synopsis" >&2
        printf 'manual: %s\n' "$man_synopsis" >&2
    fi
    # check's findings: each code and its severity, as check --help lists
    # them from the command's table, and as FINDINGS in pkginfo(1) has them.
    help_findings=$("$pkginfo" check --help |
        awk '/^Findings/ { on = 1; next } on && /^  / { print $1, $2 } !/^  / { on = 0 }' | sort)
    man_findings=$(awk '
        /^\.Sh / { section = $2 }
        section == "FINDINGS" && /^\.Ss / { severity = $2 == "Errors" ? "error" : "warning" }
        section == "FINDINGS" && /^\.It Li / { for (i = 3; i <= NF; i++) if ($i != ",") print $i, severity }
    ' man/pkginfo.1 | sort)
    [ -n "$help_findings" ] || fail "pkginfo check --help lists no findings"
    if [ "$help_findings" != "$man_findings" ]; then
        fail "FINDINGS in pkginfo(1) differs from pkginfo check --help:"
        printf 'help:   %s\n' "$help_findings" >&2
        printf 'manual: %s\n' "$man_findings" >&2
    fi
else
    fail "no $pkginfo to hold its --help against pkginfo(1); build build/gcc first"
fi

echo "== mandoc -Tlint"
for page in man/*.1 man/*.3; do
    [ -L "$page" ] && continue
    mandoc -Tlint -W warning "$page" || fail "mandoc finds fault with $page"
done

[ $status -eq 0 ] && echo "check-interface: $(echo "$exported" | wc -l) operations, the same in the export list, the header and the manual; $(echo "$cpp_header" | wc -l) C++ functions, the same in pkg_utils.hpp and its page; $(echo "$man_synopsis" | wc -l) synopsis lines of pkginfo and $(echo "$man_findings" | wc -l) finding codes of check, the same in --help and pkginfo(1)"
exit $status
