#!/bin/sh
# TAVGEN's disk search beside fd (fdfind with its default threads, and -j2) looking for the same
# 40 program names over the same tree, warm cache, interleaved runs, medians. Trees: /usr, the
# root file system, a chain of 250 directories, one directory of 100,000 long names (the last two
# made here and removed after). For each: wall and processor time, TAVGEN's ratios to fd, its
# peak memory and its system calls per directory (perf's count of them, or strace -f -c).
# Goals: at most half of fd's time with its default threads on /usr and the root file system;
# the chain within twice fd's time; peak memory under 16 MiB; at most 6 system calls per
# directory; processor time under fd's.
# Never fails the build: a missing peer or tool is reported and skipped.
#   sh bench/generator.sh [BUILD_DIR]      RUNS=n (default 7) sets the runs per program
set -u
BUILD=${1:-build/release}
RUNS=${RUNS:-7}
BIN="$BUILD/bin/TAVGEN"
if [ ! -x "$BIN" ]; then
    echo "generator bench: $BIN not built"
    exit 0
fi
case "$BIN" in /*) ;; *) BIN="$(pwd)/$BIN" ;; esac
if ! command -v fdfind >/dev/null 2>&1; then
    echo "generator bench: fdfind not installed (Debian package fd-find): skipped"
    exit 0
fi
if [ ! -x /usr/bin/time ]; then
    echo "generator bench: /usr/bin/time not installed (Debian package time): skipped"
    exit 0
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavgen-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM
INST="$WORK/inst"
EMPTY="$WORK/empty"
mkdir "$INST" "$EMPTY"

NAMES="vim vi nano emacs mcedit joe micro jed bash zsh fish dash ksh tcsh tmux screen mc ranger
nnn vifm ncdu less htop btop top iotop glances python3 gdb gcc make git perl mutt neomutt lynx
w3m elinks nethack robots"

# The table: one menu, one CMD record per name (an executable "vim" is VIM.EXE in the DOS view).
{
    printf 'MENU|Bench|TAVREN\r\n'
    for n in $NAMES; do
        printf 'CMD|%s.EXE|%s|%s\r\n' "$(echo "$n" | tr '[:lower:]' '[:upper:]')" "$n" "$n"
    done
} >"$INST/TAVGEN.TBL"

# fd: one anchored alternation, ignore files not honoured (TAVGEN walks everything); hidden
# entries are skipped by both.
REGEX=""
for n in $NAMES; do
    if [ -z "$REGEX" ]; then REGEX="$n"; else REGEX="$REGEX|$n"; fi
done
REGEX="^($REGEX)\$"

# run NAME TREE: one run of a program over a tree; appends "wall cpu peak" to $WORK/NAME.times.
run() {
    case "$1" in
    tavgen) set -- "$1" "$2" env -u TAVPC_FD TAVPC="C=$2;W=$INST;pace=off" "$BIN" ;;
    fd) set -- "$1" "$2" fdfind ${FD_ONE:+"$FD_ONE"} -I "$REGEX" "$2" ;;
    fd2) set -- "$1" "$2" fdfind ${FD_ONE:+"$FD_ONE"} -j2 -I "$REGEX" "$2" ;;
    esac
    name=$1
    shift 2
    (cd "$INST" && /usr/bin/time -o "$WORK/time.out" -f '%e %U %S %M' "$@" >"$WORK/$name.out" 2>/dev/null </dev/null)
    awk '{ printf "%d %d %d\n", $1 * 1000, ($2 + $3) * 1000, $4 }' "$WORK/time.out" >>"$WORK/$name.times"
}

# median COLUMN FILE
median() {
    cut -d' ' -f"$1" "$2" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

ratio() {
    awk "BEGIN { if ($2 > 0) printf \"%.2f\", $1 / $2; else print \"-\" }"
}

# The system calls of one TAVGEN run over a tree, all threads: counted by perf where it may
# (it does not slow the program down, so the threads meet as they do in a plain run), else by
# strace -f -c (which slows every call, so more of the walk's waits become system calls).
COUNTER=""
if perf stat -e raw_syscalls:sys_enter -x, -o /dev/null true >/dev/null 2>&1; then
    COUNTER=perf
elif command -v strace >/dev/null 2>&1; then
    COUNTER=strace
fi
calls() {
    if [ "$COUNTER" = perf ]; then
        (cd "$INST" && env -u TAVPC_FD TAVPC="C=$1;W=$INST;pace=off" perf stat -e raw_syscalls:sys_enter -x, \
            -o "$WORK/count.out" "$BIN" >"$WORK/count.gen" 2>/dev/null </dev/null)
        awk -F, '/raw_syscalls/ { print $1 }' "$WORK/count.out"
    else
        (cd "$INST" && env -u TAVPC_FD TAVPC="C=$1;W=$INST;pace=off" strace -f -c -o "$WORK/count.out" \
            "$BIN" >"$WORK/count.gen" 2>/dev/null </dev/null)
        awk '$NF == "total" { print $4 }' "$WORK/count.out"
    fi
}

# System calls per directory: those of a run over the tree beyond those of a run over an empty
# directory (start-up, threads, the table, writing the menu), per directory walked.
syscalls() {
    if [ -z "$COUNTER" ]; then
        echo "- (neither perf nor strace can count here)"
        return
    fi
    base=$(calls "$EMPTY")
    all=$(calls "$1")
    dirs=$(grep -c '^Searching directory ' "$WORK/count.gen")
    awk "BEGIN { printf \"%.2f (%d in all, %d of them start-up; by %s)\", ($all - $base) / ($dirs > 3 ? $dirs - 3 : 1), $all, $base, \"$COUNTER\" }"
}

# bench LABEL TREE: the comparison on one tree.
bench() {
    label=$1
    tree=$2
    rm -f "$WORK"/*.times
    run tavgen "$tree"
    run fd "$tree"  # warm the cache
    i=0
    while [ "$i" -lt "$RUNS" ]; do
        for p in tavgen fd fd2; do run "$p" "$tree"; done
        i=$((i + 1))
    done
    dirs=$(grep -c '^Searching directory ' "$WORK/tavgen.out")
    found=$(grep -c ' found\. = ' "$WORK/tavgen.out")
    t=$(median 1 "$WORK/tavgen.times")
    f=$(median 1 "$WORK/fd.times")
    f2=$(median 1 "$WORK/fd2.times")
    echo "== $label ($dirs directories, $found programs found; medians of $RUNS runs${FD_ONE:+; fdfind $FD_ONE})"
    printf '  %-18s %6s ms wall %6s ms cpu %7s KiB peak\n' TAVGEN "$t" "$(median 2 "$WORK/tavgen.times")" \
        "$(median 3 "$WORK/tavgen.times")"
    printf '  %-18s %6s ms wall %6s ms cpu %7s KiB peak\n' fdfind "$f" "$(median 2 "$WORK/fd.times")" \
        "$(median 3 "$WORK/fd.times")"
    printf '  %-18s %6s ms wall %6s ms cpu %7s KiB peak\n' "fdfind -j2" "$f2" \
        "$(median 2 "$WORK/fd2.times")" "$(median 3 "$WORK/fd2.times")"
    printf '  TAVGEN / fdfind %s  TAVGEN / fdfind -j2 %s  (goal %s)\n' "$(ratio "$t" "$f")" "$(ratio "$t" "$f2")" "$3"
    printf '  TAVGEN cpu / fdfind cpu %s  (goal under 1.00)\n' \
        "$(ratio "$(median 2 "$WORK/tavgen.times")" "$(median 2 "$WORK/fd.times")")"
    printf '  TAVGEN system calls per directory %s  (goal at most 6)\n' "$(syscalls "$tree")"
}

echo "TAVGEN beside fdfind ($(nproc) processors), $(echo "$NAMES" | wc -w) program names"
FD_ONE=""
bench "/usr" /usr "fdfind at most 0.50"
# The root file system: fd stays on it; TAVGEN also enters other mounts that are not pseudo or
# network file systems (tmpfs ...), so it walks at least as much.
FD_ONE="--one-file-system"
bench "the root file system" / "fdfind at most 0.50"
FD_ONE=""

# A chain of 250 directories, a file in each.
CHAIN="$WORK/chain"
d="$CHAIN"
i=0
while [ "$i" -lt 250 ]; do
    d="$d/level$i"
    i=$((i + 1))
done
mkdir -p "$d"
d="$CHAIN"
i=0
while [ "$i" -lt 250 ]; do
    d="$d/level$i"
    : >"$d/file.txt"
    i=$((i + 1))
done
: >"$d/vim"
chmod 755 "$d/vim"
sleep 1  # directories changed a moment ago are read again when listed: let them settle
bench "a chain of 250 directories" "$CHAIN" "fdfind -j2 at most 2.00"

# One directory of 100,000 long names (every one an alias in the DOS view).
FLAT="$WORK/flat"
mkdir "$FLAT"
(cd "$FLAT" && seq -f '%06g' 1 100000 | sed 's/.*/a-rather-long-file-name-number-&-of-the-flat-directory.text/' |
    xargs touch)
sleep 1
bench "one directory of 100,000 long names" "$FLAT" "peak under 16384 KiB"
exit 0
