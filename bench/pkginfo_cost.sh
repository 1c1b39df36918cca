#!/bin/sh
# What pkginfo costs a script, timed as whole processes with hyperfine,
# the commands of a comparison side by side in one run:
#  - start-up: `pkginfo version FILE` against the sed one-liner it
#    replaces and against a plain C program that loads the locale and
#    prints the entry with the system calls the command's promises need
#    (bench/start_floor.c), on the same 100-byte file: 10 rounds of 50 runs
#    each, the rounds alternating, medians over all 500 (bounds: 0.8x sed,
#    1.05x the floor); and against the C program alone in the C locale,
#    which busybox cards run in, the same way (bound: 1.05x);
#  - `pkginfo list --json` over a generated tree of 10,000 packages against
#    a find -exec awk one-liner that prints the same three entries and a
#    plain C walk that opens and reads each file once (bench/list_floor.c),
#    medians of 10 runs each against awk (bound: 0.5x awk) and of 5 rounds
#    of 10 against the walk (bound: 1.2x the walk), and the
#    system calls it makes on each package's file, as strace counts them
#    (bound: one open and two reads, none through /proc; a count past it
#    fails the run);
#  - `pkginfo list --shell fp 3`, one card's packages, against the whole
#    `pkginfo list --shell` over the same tree, medians of 20 runs each;
#  - `pkginfo list --format` of three fields over the same tree, in the
#    same rounds, against list --json and the walk;
#  - `pkginfo check` over the same tree against the walk, in the same
#    rounds (bound: 1.3x the walk), the system calls it makes on each
#    package's file (bound: one open and one read) and in all (bound: no
#    more than list's; a count past either fails the run).
# The tree lies on a tmpfs on /tmp/sw in a private tree of its own, as the
# tests lay theirs out, never in the machine's.  Expects build/gcc, as
# scripts/test.sh builds it.  Where the system allows no private tree, says
# it skipped the listings.
# usage: bench/pkginfo_cost.sh
set -eu
# One locale whatever the machine's, for the tools parsed here and the
# commands timed: glibc's own C.UTF-8, a script's usual one, in which sed
# loads its locale as scripts see it.
LC_ALL=C.UTF-8
export LC_ALL
cd "$(dirname "$0")/.."
. scripts/lib.sh
top=$PWD
pkginfo=$top/build/gcc/pkginfo/pkginfo
in_private_tree=$top/build/gcc/tests/support/in_private_tree
floor=$top/build/gcc/bench/list_floor
start_floor=$top/build/gcc/bench/start_floor
for program in "$pkginfo" "$in_private_tree" "$floor" "$start_floor"; do
    [ -x "$program" ] || die "build build/gcc first (scripts/test.sh)"
done
work=$top/build/pkginfo-cost
rm -rf "$work"
mkdir -p "$work"

file=$work/pkginfo
printf 'Name: core\n.Version: 4.2.1-r7\n.CardTypes: fp cc\nDescription: core services of the card\n' >"$file"
truncate -s 100 "$file"
# hyperfine's warnings of a noisy machine go to a log, shown if it fails.
for round in 1 2 3 4 5 6 7 8 9 10; do
    hyperfine -N --style none --warmup 5 --runs 50 --export-json "$work/startup-$round.json" \
        "'$pkginfo' version '$file'" "sed -n s/^\.Version://p '$file'" "'$start_floor' '$file'" >/dev/null \
        2>>"$work/hyperfine.log" || { cat "$work/hyperfine.log" >&2; exit 1; }
    LC_ALL=C hyperfine -N --style none --warmup 5 --runs 50 --export-json "$work/startup-c-$round.json" \
        "'$pkginfo' version '$file'" "'$start_floor' '$file'" >/dev/null \
        2>>"$work/hyperfine.log" || { cat "$work/hyperfine.log" >&2; exit 1; }
done

cat >"$work/list.sh" <<'SCRIPT'
set -eu
work=$1 pkginfo=$2 floor=$3
python3 - <<'PY'
import os
for i in range(10000):
    kind = ("rp", "fp", "cc", "")[i % 4]
    d = "/tmp/sw/%s/%d/%d/pkg%05d/mount" % (kind, i % 7, i % 3, i)
    os.makedirs(d)
    with open(d + "/.pkginfo", "w") as f:
        f.write("Name: pkg%05d\n.Version: 1.%d\n.CardTypes: rp fp cc\nDescription: generated\n" % (i, i))
PY
awk_list="find /tmp/sw -path '*/mount/.pkginfo' -exec awk 'FNR == 1 && NR > 1 { print f, n, v, c; n = v = c = \"\" } FNR == 1 { f = FILENAME } /^Name:/ && n == \"\" { n = substr(\$0, 6) } /^\\.Version:/ && v == \"\" { v = substr(\$0, 10) } /^\\.CardTypes:/ && c == \"\" { c = substr(\$0, 12) } END { print f, n, v, c }' {} +"
"$pkginfo" list --json >"$work/list.out"
[ "$(wc -l <"$work/list.out")" -eq 10000 ] || { echo "pkginfo_cost: pkginfo list lost packages" >&2; exit 1; }
[ "$(sh -c "$awk_list" | wc -l)" -eq 10000 ] || { echo "pkginfo_cost: the awk one-liner lost packages" >&2; exit 1; }
[ "$("$floor" | wc -l)" -eq 10000 ] || { echo "pkginfo_cost: the plain C walk lost packages" >&2; exit 1; }
hyperfine --style none --warmup 1 --runs 10 --export-json "$work/list.json" "'$pkginfo' list --json >/dev/null" \
    "$awk_list >/dev/null" >/dev/null 2>>"$work/hyperfine.log"
# The floor is cheap to run: more rounds, alternating, for a steadier ratio.
[ "$("$pkginfo" check 2>/dev/null | grep -c /tmp/sw || true)" -eq 0 ] ||
    { echo "pkginfo_cost: pkginfo check found something in the generated tree" >&2; exit 1; }
for round in 1 2 3 4 5; do
    hyperfine -N --style none --warmup 1 --runs 10 --export-json "$work/floor-$round.json" \
        --output=null "'$pkginfo' list --json" "'$pkginfo' check" "'$floor'" \
        "'$pkginfo' list --format '\${path} \${package} \${version;-12}\\n'" >/dev/null 2>>"$work/hyperfine.log"
done
# The system calls on each package's file, by the path strace shows with
# each descriptor.
if command -v strace >/dev/null; then
    strace -f -y -o "$work/list.strace" "$pkginfo" list --json >/dev/null
    strace -f -y -o "$work/check.strace" "$pkginfo" check >/dev/null
fi
# One card's packages, as a card's own script asks for them.
[ "$("$pkginfo" list --shell fp 3 | wc -l)" -eq "$(grep -c '"type":"fp","slot":3,' "$work/list.out" || true)" ] ||
    { echo "pkginfo_cost: pkginfo list --shell fp 3 lost packages" >&2; exit 1; }
hyperfine -N --style none --warmup 1 --runs 20 --export-json "$work/card.json" "'$pkginfo' list --shell fp 3" \
    "'$pkginfo' list --shell" >/dev/null 2>>"$work/hyperfine.log"
SCRIPT

list_status=0
"$in_private_tree" sh "$work/list.sh" "$work" "$pkginfo" "$floor" 2>"$work/list.err" || list_status=$?
if [ "$list_status" -eq 77 ]; then
    skipped "pkginfo_cost: list over 10,000 packages: $(tail -n 1 "$work/list.err")"
elif [ "$list_status" -ne 0 ]; then
    cat "$work/list.err" "$work/hyperfine.log" >&2
    exit 1
fi

python3 - "$work" <<'PY'
import glob, json, os, statistics, sys
work = sys.argv[1]
def medians(files):
    times = []
    for name in files:
        for i, result in enumerate(json.load(open(name))["results"]):
            times += [[]] * (i + 1 - len(times))
            times[i] = times[i] + result["times"]
    return [statistics.median(t) for t in times], len(times[0])
(ours, sed, floor), runs = medians(sorted(glob.glob(work + "/startup-[0-9]*.json")))
print("start-up, 100-byte file: pkginfo version %.0f us, sed %.0f us, a plain C program %.0f us (medians of %d "
      "runs each): %.2fx sed (bound 0.80x: %s), %.2fx the C program (bound 1.05x: %s)"
      % (ours * 1e6, sed * 1e6, floor * 1e6, runs, ours / sed, "within" if ours / sed <= 0.8 else "OVER",
         ours / floor, "within" if ours / floor <= 1.05 else "OVER"))
(ours, floor), runs = medians(sorted(glob.glob(work + "/startup-c-*.json")))
print("start-up in the C locale: pkginfo version %.0f us, the plain C program %.0f us (medians of %d runs each): "
      "%.2fx (bound 1.05x: %s)" % (ours * 1e6, floor * 1e6, runs, ours / floor, "within" if ours / floor <= 1.05 else "OVER"))
(ours, awk), runs = medians([work + "/list.json"])
print("10,000 packages: pkginfo list --json %.0f ms, find -exec awk %.0f ms (medians of %d runs each): %.2fx "
      "(bound 0.50x: %s)" % (ours * 1e3, awk * 1e3, runs, ours / awk, "within" if ours / awk <= 0.5 else "OVER"))
(ours, check, floor, formatted), runs = medians(sorted(glob.glob(work + "/floor-*.json")))
for command, time, bound in (("list --json", ours, 1.2), ("check", check, 1.3)):
    print("10,000 packages: pkginfo %s %.0f ms, a plain C walk that opens and reads each file once %.0f ms "
          "(medians of %d runs each): %.2fx (bound %.1fx: %s)"
          % (command, time * 1e3, floor * 1e3, runs, time / floor, bound, "within" if time / floor <= bound else "OVER"))
print("10,000 packages: pkginfo list --format of three fields %.0f ms (medians of %d runs each): %.2fx list --json, "
      "%.2fx the walk" % (formatted * 1e3, runs, formatted / ours, formatted / floor))
(card, whole), runs = medians([work + "/card.json"])
print("10,000 packages: pkginfo list --shell fp 3 %.1f ms, pkginfo list --shell %.0f ms (medians of %d runs each): "
      "%.3fx" % (card * 1e3, whole * 1e3, runs, card / whole))

# The system calls are no timing: a count past its bound fails the run.
def calls_on_package_files(path):
    calls = opens = reads = via_proc = 0
    for line in open(path, errors="replace"):
        call = line.split(None, 1)[-1]  # after the process id, which strace pads
        if not call[:1].isalpha() or call.startswith("exit_group("):
            continue  # a signal, the end, or a call resumed
        calls += 1
        via_proc += "/proc/self/fd" in line
        # By its path, or by its name in its package's directory.
        opens += call.startswith(("openat(", "open(")) and '/mount/.pkginfo"' in line
        reads += call.startswith("read(") and "/mount/.pkginfo>" in line
    return calls, opens, reads, via_proc


within = True
counted = {}
for name, command, most_reads in (("list", "pkginfo list --json", 2), ("check", "pkginfo check", 1)):
    if not os.path.exists(work + "/" + name + ".strace"):
        continue
    calls, opens, reads, via_proc = calls_on_package_files(work + "/" + name + ".strace")
    counted[name] = calls
    fine = opens == 10000 and reads <= most_reads * 10000 and via_proc == 0
    within = within and fine
    print("strace of %s: %.2f system calls a package in all, %.2f opens and %.2f reads of each package file, "
          "%d through /proc (bound 1 open and %d read%s, none through /proc: %s)"
          % (command, calls / 10000, opens / 10000, reads / 10000, via_proc, most_reads,
             "s" if most_reads > 1 else "", "within" if fine else "EXCEEDED"))
if len(counted) == 2:
    fine = counted["check"] <= counted["list"]
    within = within and fine
    print("strace: pkginfo check makes %d system calls, pkginfo list --json %d (bound: no more than list: %s)"
          % (counted["check"], counted["list"], "within" if fine else "EXCEEDED"))
sys.exit(0 if within else 1)
PY
