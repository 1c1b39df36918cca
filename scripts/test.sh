#!/bin/sh
# Builds the library, its tests and benchmark with g++ and with clang, and
# for armhf with the cross toolchain, warnings as errors, and runs every
# test (the armhf ones under qemu-arm, then again on a real 32-bit ARM
# kernel under qemu-system-arm); the tests that race other work against the
# command or the library, many times on two CPUs; the native suite once
# more as an unprivileged user, the tree's tests as root without
# CAP_SYS_ADMIN, and the native suite under a new user's limits (a noexec
# TMPDIR among them), where no namespace can be made; the reliability runs
# (sanitizers, valgrind, 60 seconds of fuzzing per target, static checks)
# and the packaging checks (interface, ABI baselines, installed consumers,
# a build against a sysroot); then, alone, the figures of the library and
# the command.  The machine's /tmp/sw must be the same afterwards.  Ends
# with the seconds each step took, every check the machine made impossible
# and why, and the timing bounds over.
#
# The steps that do not need one another run side by side where there are
# four processors or more, each as soon as the builds it needs are there;
# else one after another.  Each writes its log to build/steps/STEP.log; a
# step that fails is printed whole, and the run ends with its status once
# the steps beside it end.  With STEP names, only those steps run, with
# the builds they need; --list names the steps.
# The caller's CFLAGS, CXXFLAGS, LDFLAGS and CMAKE_BUILD_TYPE are passed
# through untouched.
# usage: scripts/test.sh [--list | STEP...]
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh

# The steps, a line each: its name, the steps it needs, those it comes
# after where they run too, and what it is; in the order they run one
# after another, the longest first among those that can start.  The
# suites of one build run one after another, as ctest keeps one log a
# build.
steps() {
    cat <<'STEPS'
armhf-build|||builds build/armhf with the armhf cross toolchain, warnings as errors
gcc-build|||builds build/gcc with g++, warnings as errors
clang-build|||builds build/clang with clang, warnings as errors
arm-system|armhf-build||runs the armhf programs again on a 32-bit ARM kernel under qemu-system-arm
armhf|armhf-build||build/armhf's suite under qemu-arm
armhf-races|armhf-build|armhf|the armhf tests that race other work, 4 times each on two CPUs under qemu-arm
gcc|gcc-build||build/gcc's suite
gcc-races|gcc-build|gcc|the native tests that race other work, 20 times each on two CPUs
clang|clang-build||build/clang's suite
sanitize|||two clang builds, under ASan with UBSan and under TSan, and their suites
lint|||clang-format, clang-tidy, cppcheck and shellcheck
fuzz|||each fuzz target for 60 s under ASan and UBSan, side by side
valgrind|gcc-build||memcheck over every test program of build/gcc
unprivileged|gcc-build||build/gcc's suite as nobody
no-sys-admin|gcc-build|gcc-races|the private tree's tests as root without CAP_SYS_ADMIN
limits|gcc-build|no-sys-admin|build/gcc's suite under a 1 GiB file-size limit, 78 open descriptors, a noexec TMPDIR and no namespaces
noexec-examples|gcc-build|limits|build/gcc's examples with a noexec TMPDIR
check-interface|gcc-build||the interface in the header, the export list, the manuals and the help
abi|||the ABI against its baselines, native and armhf
consumers|gcc-build armhf-build||installed copies of build/gcc and build/armhf, used through pkg-config and CMake
arm-sysroot|||a build for armhf against a sysroot, as against a platform's SDK
figures|gcc-build armhf-build||every figure of the library and the command, alone, last
STEPS
}

# field STEP N: field N of the step's line.
field() {
    steps | awk -F '|' -v step="$1" -v n="$2" '$1 == step { print $n }'
}

# Races show here, not on a newcomer's machine: the tests that race other
# work against the command or the library, repeated on two CPUs.  20 runs
# show a fault that strikes one run in six 97 times in 100.  Under
# qemu-user the guest's loads and stores are the host's, so a race shows
# there as it does natively: the armhf runs are for what differs on 32
# bits, which shows in the first.
races() {
    two_cpus=$(python3 -c 'import os; print(",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:2]))')
    echo "== $1 races, each run $2 times on CPUs $two_cpus"
    taskset -c "$two_cpus" sh -c '. scripts/lib.sh && ctest_jobs=2 run_ctest "$@"' races "$1 races" "build/$1" \
        -L race --repeat "until-fail:$2"
}

# noexec_tmpdir COMMAND...: runs COMMAND with TMPDIR on a noexec mount of
# its own, where a mount namespace can be made for it; else as it is, said
# among the skips.  Its mount point lies in /tmp, which nobody can reach
# too, for the tests that run as nobody.
noexec_tmpdir() {
    if unshare -m --propagation private true 2>/dev/null; then
        noexec_tmpdir_at=$(mktemp -d /tmp/pkg_utils-noexec.XXXXXX)
        noexec_tmpdir_status=0
        unshare -m --propagation private scripts/in-noexec-tmpdir.sh "$noexec_tmpdir_at" "$@" || noexec_tmpdir_status=$?
        rmdir "$noexec_tmpdir_at"
        return "$noexec_tmpdir_status"
    else
        skipped "a noexec TMPDIR: no mount namespace can be made here for one"
        "$@"
    fi
}

# run_step STEP: does what the step is.
run_step() {
    case $1 in
        *-build)
            echo "== build/${1%-build}"
            configure "build/${1%-build}" "${1%-build}"
            compile "build/${1%-build}"
            ;;
        gcc | clang | armhf) run_ctest "$1" "build/$1" ;;
        gcc-races) races gcc 20 ;;
        armhf-races) races armhf 4 ;;
        arm-system) scripts/arm-system.sh ;;
        unprivileged) scripts/unprivileged.sh ;;
        no-sys-admin)
            # Root without CAP_SYS_ADMIN, as in a container, where the
            # private tree takes the path through a user namespace.
            if [ "$(id -u)" -ne 0 ]; then
                skipped "root without CAP_SYS_ADMIN: the tests do not run as root"
                return 0
            fi
            echo "== gcc, as root without CAP_SYS_ADMIN"
            setpriv --bounding-set=-sys_admin sh -c '. scripts/lib.sh && run_ctest "$@"' no-sys-admin \
                "gcc without CAP_SYS_ADMIN" build/gcc -R '^(PkginfoLiveRoot|PrivateTree|TypicalRoad)\.'
            ;;
        limits)
            # Limits a new user's machine may have, which broke checks
            # before: a file size of 1 GiB at most, descriptors 3 to 80 left
            # open by whatever started the tests, TMPDIR mounted noexec, and
            # no namespace to be made, as in a container under its runtime's
            # default seccomp profile, where what needs a private tree must
            # skip at once, never hang.
            without_namespaces=build/gcc/tests/support/without_namespaces
            if "$without_namespaces" unshare --user true 2>/dev/null; then
                die "$without_namespaces let a namespace be made"
            fi
            echo "== gcc under a 1 GiB file-size limit, with descriptors 3 to 80 open and a noexec TMPDIR, where" \
                "no namespace can be made"
            noexec_tmpdir python3 -c 'import os, sys
fd = os.open("/dev/null", os.O_RDONLY)
for n in range(3, 81):
    os.dup2(fd, n)
os.execvp(sys.argv[1], sys.argv[1:])' prlimit --fsize=1073741824 "$without_namespaces" \
                sh -c '. scripts/lib.sh && run_ctest "$@"' limits \
                "gcc under a 1 GiB file-size limit, 78 open descriptors, a noexec TMPDIR and no namespaces" build/gcc
            ;;
        noexec-examples)
            # The examples build and run a program of their own, in a
            # private tree, which the run above has no namespace for.
            echo "== gcc's examples with a noexec TMPDIR"
            noexec_tmpdir sh -c '. scripts/lib.sh && run_ctest "$@"' noexec-examples \
                "gcc's examples with a noexec TMPDIR" build/gcc -R '^command_(examples|findings)$'
            ;;
        figures)
            # A bound on allocations or the stack fails the run; timing
            # bounds stay out of the verdict, as the machines are noisy,
            # but every one that was over is listed at the end.
            bench/figures.sh build/figures.md
            ;;
        sanitize) scripts/sanitize.sh ;;
        valgrind) scripts/valgrind.sh ;;
        fuzz) scripts/fuzz.sh 60 ;;
        lint) scripts/lint.sh ;;
        check-interface) scripts/check-interface.sh ;;
        abi) scripts/abi.sh ;;
        consumers) scripts/consumers.sh ;;
        arm-sysroot) scripts/arm-sysroot.sh ;;
        *) die "no step named '$1'" ;;
    esac
}

if [ "${1:-}" = --list ]; then
    steps | awk -F '|' '{ printf "%-16s %s\n", $1, $4 }'
    exit 0
fi
for step in "$@"; do
    [ -n "$(field "$step" 1)" ] || die "no step named '$step' (scripts/test.sh --list names them)"
done
# The steps to run: those named and the ones they need, or all.
wanted=" $* "
[ $# -gt 0 ] || wanted=" $(steps | cut -d '|' -f 1 | tr '\n' ' ') "
while :; do
    more=$wanted
    for step in $wanted; do
        for need in $(field "$step" 2); do
            case $more in *" $need "*) ;; *) more="$more$need " ;; esac
        done
    done
    [ "$more" = "$wanted" ] && break
    wanted=$more
done

install_deps test
mkdir -p build
rm -rf build/steps
mkdir build/steps
PKG_UTILS_SKIPS=$PWD/build/skipped.txt
export PKG_UTILS_SKIPS
: >"$PKG_UTILS_SKIPS"
tree_before=$(scripts/tree-listing.sh)
started=$(date +%s)
: >build/step-times.txt
# Side by side, as many steps as half the processors, each of which keeps
# several busy; one at a time on fewer than four.
most=$(($(nproc) / 2))
[ "$(nproc)" -ge 4 ] || most=1

# start STEP: runs the step in the background, its output in its log;
# its status goes to build/steps/STEP.status when it ends, and its time
# to build/step-times.txt.
start() {
    echo "test: $1 starts"
    (
        step_start=$(date +%s)
        step_status=0
        run_step "$1" >"build/steps/$1.log" 2>&1 || step_status=$?
        echo "$1 $(($(date +%s) - step_start))" >>build/step-times.txt
        echo "$step_status" >"build/steps/$1.status"
    ) &
}

# ended STEP: whether the step has ended, passed or failed.
ended() {
    [ -f "build/steps/$1.status" ]
}

# state STEP: "passed", "failed", "running", or "waiting".
state() {
    if ended "$1" && [ "$(cat "build/steps/$1.status")" = 0 ]; then
        echo passed
    elif ended "$1"; then
        echo failed
    elif [ -f "build/steps/$1.started" ]; then
        echo running
    else
        echo waiting
    fi
}

# ready STEP: whether every step it needs has succeeded, and every wanted
# one it comes after has ended; the figures once every other has ended.
ready() {
    for need in $(field "$1" 2); do
        [ "$(state "$need")" = passed ] || return 1
    done
    for after in $(field "$1" 3); do
        case $wanted in *" $after "*) ended "$after" || return 1 ;; esac
    done
    if [ "$1" = figures ]; then
        for other in $wanted; do
            [ "$other" = figures ] || ended "$other" || return 1
        done
    fi
    return 0
}

failed=""
running=0
while :; do
    # Ended steps: a failed one printed whole; no step starts after it.
    for step in $wanted; do
        if [ -f "build/steps/$step.started" ] && [ ! -f "build/steps/$step.reported" ] && ended "$step"; then
            touch "build/steps/$step.reported"
            running=$((running - 1))
            if [ "$(state "$step")" = failed ]; then
                echo "test: $step failed; its log, build/steps/$step.log:" >&2
                sed 's/^/  | /' "build/steps/$step.log" >&2
                failed="$failed $step"
            else
                echo "test: $step ends ($(awk -v step="$step" '$1 == step { print $2 }' build/step-times.txt) s)"
                [ "$step" != figures ] || cat build/figures.md
            fi
        fi
    done
    if [ -z "$failed" ]; then
        for step in $(steps | cut -d '|' -f 1); do
            case $wanted in *" $step "*) ;; *) continue ;; esac
            [ "$(state "$step")" = waiting ] || continue
            if [ "$running" -lt "$most" ] && { [ "$running" -eq 0 ] || [ "$step" != figures ]; }; then
                if ready "$step"; then
                    touch "build/steps/$step.started"
                    running=$((running + 1))
                    start "$step"
                fi
            fi
        done
    fi
    [ "$running" -gt 0 ] || break
    sleep 1
done
wait

if [ -n "$failed" ]; then
    echo "test: failed:$failed" >&2
    exit 1
fi
for step in $wanted; do
    [ "$(state "$step")" = passed ] || die "$step never ran: a step it needs failed"
done
if [ "$(scripts/tree-listing.sh)" != "$tree_before" ]; then
    echo "test: the run changed /tmp/sw; it was:" >&2
    echo "$tree_before" >&2
    exit 1
fi
echo "test: every check passed; /tmp/sw as it was"
echo "test: took $((($(date +%s) - started) / 60)) min on $(nproc) CPUs; seconds a step:" \
    "$(tr '\n' ' ' <build/step-times.txt)"
case $wanted in
    *" figures "*)
        if grep -q 'OVER)' build/figures.md; then
            echo "test: timing bounds over on this machine, which fail nothing:"
            grep 'OVER)' build/figures.md | sed 's/^ */  /'
        else
            echo "test: every timing bound within"
        fi
        ;;
esac
if [ -s "$PKG_UTILS_SKIPS" ]; then
    echo "test: skipped, as this machine makes them impossible:"
    sed 's/^/  /' "$PKG_UTILS_SKIPS"
else
    echo "test: nothing was skipped"
fi
