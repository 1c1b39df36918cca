#!/bin/sh
# Static checks: formatting (clang-format), clang-tidy with the project's
# .clang-tidy files, cppcheck, and shellcheck over every shell script; any
# finding fails.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
parse_in_c_locale
install_deps test

# A checkout owned by another user is still this one's to read.
git() { command git -c safe.directory="$PWD" "$@"; }
sources=$(git ls-files '*.c' '*.cpp' '*.h' '*.hpp')
echo "== clang-format"
# shellcheck disable=SC2086 # the list is meant to split into words
clang-format --dry-run -Werror $sources

echo "== clang-tidy"
configure build/lint default -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# One file a process, all cores busy; xargs fails if any of them does.
# Not the file that must draw the compiler's nodiscard warning.
report=$(git ls-files '*.c' '*.cpp' | grep -vx tests/consumers/cpp_dropped_result.cpp |
    xargs -P "$(nproc)" -n 1 clang-tidy -p build/lint --quiet 2>&1) || {
    echo "$report" | grep -v 'warnings generated'
    exit 1
}

echo "== cppcheck"
cppcheck -q --error-exitcode=1 --inline-suppr --std=c++17 --enable=warning,performance,portability,style \
    -I pkg_utils -I pkg_utils/include pkg_utils/*.cpp pkginfo/*.cpp
cppcheck -q --error-exitcode=1 --inline-suppr --std=c++17 --enable=warning,performance,portability \
    -I pkg_utils -I pkg_utils/include -I pkginfo -I tests/support -I tests/library -I fuzz tests/*/*.cpp tests/*/*.c fuzz/*.cpp bench/*.cpp examples/*.c
echo "== shellcheck"
# shellcheck disable=SC2046 # one word a file; no script's name holds a blank
shellcheck --shell=sh --external-sources $(git ls-files '*.sh' .ci/run scripts/arm-system-init)
shellcheck --shell=bash pkginfo/completion.bash
echo "lint: clean"
