#!/bin/sh
# TAVGEN's disk search beside fd (fdfind with its default threads, and -j2) looking for the same
# 40 program names over the same tree, warm cache, medians of runs whose order turns round each
# round (so neither program always runs first, or right after the other). Every run is measured
# by bench/runstat: the wall time by the monotonic clock in microseconds, and the processor time
# and peak memory of the whole run, every process under it counted.
# Trees: /usr; the root file system with /tmp and /var/tmp masked (another user's test trees are
# no part of a machine's walk; MASK names others); a chain of 250 directories; one directory of
# 100,000 long names; trees of 10,000, 100,000 and 1,000,000 entries (1,000 to a directory); and
# 500 desktop entries, TAVGEN with DESKTOP records beside the same table without.
# Goals: TAVGEN at most 0.50 x fd's time with its default threads and at most 0.75 x fd -j2's on
# /usr and the root file system; the chain within twice fd -j2's time; peak memory flat in the
# tree's size and under 16 MiB at 1,000,000 entries, and at 100,000 names in one directory; at
# most 6 system calls per directory; 500 desktop entries add at most 10 ms.
# Never fails the build: a missing peer or tool is reported and skipped.
#   sh bench/generator.sh [BUILD_DIR]      RUNS=n (default 7) sets the runs per program,
#   CASES="usr root chain flat trees desktop" (the default) which cases run
set -u
CASES=${CASES:-usr root chain flat trees desktop}
wants() { case " $CASES " in *" $1 "*) return 0 ;; esac; return 1; }
BUILD=${1:-build/release}
RUNS=${RUNS:-7}
MASK=${MASK:-/tmp /var/tmp}
BIN="$BUILD/bin/TAVGEN"
RUNSTAT="$BUILD/bench/runstat"
for f in "$BIN" "$RUNSTAT"; do
    if [ ! -x "$f" ]; then
        echo "generator bench: $f not built"
        exit 0
    fi
done
case "$BIN" in /*) ;; *) BIN="$(pwd)/$BIN" ;; esac
case "$RUNSTAT" in /*) ;; *) RUNSTAT="$(pwd)/$RUNSTAT" ;; esac
if ! command -v fdfind >/dev/null 2>&1; then
    echo "generator bench: fdfind not installed (Debian package fd-find): skipped"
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

# The root file system is walked in a mount namespace of its own where the masked directories
# are empty, when this system allows one; INST then moves into the masked /tmp.
MASKED=""
if [ "$(id -u)" = 0 ] && unshare -m sh -c 'mount -t tmpfs tmpfs /tmp' 2>/dev/null; then
    MASKED=yes
fi

# The command line of one program over a tree (TAVGEN searches drive C: mapped to it).
command_of() {  # PROGRAM TREE INSTDIR
    case "$1" in
    tavgen) echo "env -u TAVPC_FD TAVPC=C=$2;W=$3;pace=off $BIN" ;;
    fd) echo "fdfind ${FD_ONE:-} -I $REGEX $2" ;;
    fd2) echo "fdfind ${FD_ONE:-} -j2 -I $REGEX $2" ;;
    esac
}

# run PROGRAM TREE: one run; appends "wall_us cpu_us peak_kib" to $WORK/PROGRAM.times.
run() {
    name=$1
    tree=$2
    if [ -n "${MASK_RUN:-}" ]; then
        # In a mount namespace of the run's own, the masked directories empty; the table comes
        # in, runstat's line and the program's output go out, through descriptors opened before.
        # shellcheck disable=SC2046,SC2016 # the command's words; expanded by the inner shell
        MASK=$MASK unshare -m sh -c 'for d in $MASK; do [ -d "$d" ] && mount -t tmpfs tmpfs "$d"; done
            mkdir /tmp/inst && cat /dev/fd/5 >/tmp/inst/TAVGEN.TBL && cd /tmp/inst &&
            exec "$@" >/dev/fd/4 2>/dev/null </dev/null' sh "$RUNSTAT" /dev/fd/3 \
            $(command_of "$name" "$tree" /tmp/inst) 3>"$WORK/time.out" 4>"$WORK/$name.out" 5<"$INST/TAVGEN.TBL"
    else
        # shellcheck disable=SC2046 # the command's words
        (cd "$INST" && "$RUNSTAT" "$WORK/time.out" $(command_of "$name" "$tree" "$INST") >"$WORK/$name.out" \
            2>/dev/null </dev/null)
    fi
    cut -d' ' -f1-3 "$WORK/time.out" >>"$WORK/$name.times"
}

# median COLUMN FILE
median() {
    cut -d' ' -f"$1" "$2" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

ms() {  # microseconds as milliseconds with one decimal
    awk "BEGIN { printf \"%.1f\", $1 / 1000 }"
}

ratio() {
    awk "BEGIN { if ($2 > 0) printf \"%.2f\", $1 / $2; else print \"-\" }"
}

# Runs the programs given, RUNS rounds, the order turned by one each round.
rounds() {  # PROGRAM... (tree in $TREE)
    rm -f "$WORK"/*.times
    for p in "$@"; do run "$p" "$TREE"; done  # warm the cache
    rm -f "$WORK"/*.times
    i=0
    while [ "$i" -lt "$RUNS" ]; do
        order="$*"
        k=0
        while [ "$k" -lt $((i % $#)) ]; do
            first=${order%% *}
            order="${order#* } $first"
            k=$((k + 1))
        done
        for p in $order; do run "$p" "$TREE"; done
        i=$((i + 1))
    done
}

line() {  # LABEL PROGRAM
    printf '  %-18s %8s ms wall %8s ms cpu %7s KiB peak\n' "$1" "$(ms "$(median 1 "$WORK/$2.times")")" \
        "$(ms "$(median 2 "$WORK/$2.times")")" "$(median 3 "$WORK/$2.times")"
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

# bench LABEL TREE GOAL [perdir]: the comparison on one tree.
bench() {
    label=$1
    TREE=$2
    rounds tavgen fd fd2
    dirs=$(grep -c '^Searching directory ' "$WORK/tavgen.out")
    found=$(grep -c ' found\. = ' "$WORK/tavgen.out")
    t=$(median 1 "$WORK/tavgen.times")
    echo "== $label ($dirs directories, $found programs found; medians of $RUNS runs${FD_ONE:+; fdfind $FD_ONE}${MASK_RUN:+; $MASK masked})"
    line TAVGEN tavgen
    line fdfind fd
    line "fdfind -j2" fd2
    printf '  TAVGEN / fdfind %s  TAVGEN / fdfind -j2 %s  (goal %s)\n' "$(ratio "$t" "$(median 1 "$WORK/fd.times")")" \
        "$(ratio "$t" "$(median 1 "$WORK/fd2.times")")" "$3"
    printf '  TAVGEN cpu / fdfind cpu %s  TAVGEN cpu / fdfind -j2 cpu %s\n' \
        "$(ratio "$(median 2 "$WORK/tavgen.times")" "$(median 2 "$WORK/fd.times")")" \
        "$(ratio "$(median 2 "$WORK/tavgen.times")" "$(median 2 "$WORK/fd2.times")")"
    if [ "${4:-}" = perdir ]; then
        printf '  TAVGEN system calls per directory %s  (goal at most 6)\n' "$(syscalls "$TREE")"
    fi
}

echo "TAVGEN beside fdfind ($(nproc) processors), $(echo "$NAMES" | wc -w) program names"
wants usr && bench "/usr" /usr "fdfind at most 0.50, fdfind -j2 at most 0.75" perdir
# The root file system: fd stays on it; TAVGEN also enters other mounts that are not pseudo or
# network file systems (tmpfs ...), so it walks at least as much.
if wants root; then
    FD_ONE="--one-file-system"
    if [ -n "$MASKED" ]; then
        MASK_RUN=yes
    else
        echo "(the root file system is walked unmasked: no mount namespace can be made here)"
    fi
    bench "the root file system" / "fdfind at most 0.50, fdfind -j2 at most 0.75"
    MASK_RUN=""
    FD_ONE=""
fi

if wants chain; then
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
bench "a chain of 250 directories" "$CHAIN" "fdfind -j2 at most 2.00" perdir
rm -rf "$CHAIN"

fi

if wants flat; then
# One directory of 100,000 long names (every one an alias in the DOS view).
FLAT="$WORK/flat"
mkdir "$FLAT"
(cd "$FLAT" && seq -f '%06g' 1 100000 | sed 's/.*/a-rather-long-file-name-number-&-of-the-flat-directory.text/' |
    xargs touch)
sleep 1
bench "one directory of 100,000 long names" "$FLAT" "peak under 16384 KiB"
rm -rf "$FLAT"

fi

if wants trees; then
# Trees of 10,000, 100,000 and 1,000,000 entries, 1,000 to a directory, names without a dot
# (each one looked at for the executable bit): the peak memory against the tree's size.
TREES="$WORK/trees"
mkdir "$TREES"
peaks=""
fdpeaks=""
for size in 10000 100000 1000000; do
    tree="$TREES/$size"
    mkdir "$tree"
    n=0
    while [ "$n" -lt $((size / 1000)) ]; do
        mkdir "$tree/d$n"
        (cd "$tree/d$n" && seq -f 'prog%04g' 1 1000 | xargs touch)
        n=$((n + 1))
    done
    sleep 1
    RUNS_SAVED=$RUNS
    RUNS=3
    bench "a tree of $size entries" "$tree" "peak flat, under 16384 KiB"
    RUNS=$RUNS_SAVED
    peaks="$peaks $(median 3 "$WORK/tavgen.times")"
    fdpeaks="$fdpeaks $(median 3 "$WORK/fd2.times")"
    rm -rf "$tree"
done
# shellcheck disable=SC2086 # three numbers
set -- $peaks
printf '  TAVGEN peak at 10,000 / 100,000 / 1,000,000 entries: %s / %s / %s KiB, %s B per entry from 100,000 to 1,000,000\n' \
    "$1" "$2" "$3" "$(awk "BEGIN { printf \"%.2f\", ($3 - $2) * 1024 / 900000 }")"
# shellcheck disable=SC2086 # three numbers
set -- $fdpeaks
printf '  fdfind -j2 peak at the same: %s / %s / %s KiB\n' "$1" "$2" "$3"

fi

if wants desktop; then
# 500 desktop entries, the size of a real one each (names and comments in 40 languages), in the
# categories of the table's DESKTOP records, their programs on PATH, over a drive with two of the
# table's programs, so that each menu is written however it ends. Three tables: no DESKTOP
# records; records of a category no entry has (every entry read and judged, none placed: the cost
# of the entries to the search, the goal); records of their categories (placed too, so the menus
# grow, and go on to continuation menus, which are written as well).
DATA="$WORK/data/applications"
DRIVE="$WORK/drive/bin"
mkdir -p "$DATA" "$WORK/deskbin" "$DRIVE"
printf '#!/bin/sh\n' >"$WORK/deskbin/deskprog"
for p in vim nano; do printf '#!/bin/sh\n' >"$DRIVE/$p"; done
chmod 755 "$WORK/deskbin/deskprog" "$DRIVE/vim" "$DRIVE/nano"
cats="AudioVideo Development Education Game Graphics Network Office Science Settings System Utility"
n=0
while [ "$n" -lt 500 ]; do
    # shellcheck disable=SC2086 # the category names
    set -- $cats
    shift $((n % 11))
    {
        printf '[Desktop Entry]\nType=Application\nName=Program %d\n' "$n"
        for lang in af ar bg ca cs da de el eo es et eu "fi" fr ga gl he hr hu id it ja ko lt lv nb nl pl pt pt_BR ro ru sk sl sr sv th tr uk zh_CN; do
            printf 'Name[%s]=Program %d (%s)\nComment[%s]=Does what program %d does, in %s\n' "$lang" "$n" "$lang" "$lang" "$n" "$lang"
        done
        printf 'Exec=deskprog --number %d %%F\nTryExec=deskprog\nTerminal=true\nCategories=%s;\n' "$n" "$1"
        printf 'Keywords=program;number;%d;\nIcon=program\n\n[Desktop Action other]\nName=Other\nExec=deskprog --other\n' "$n"
    } >"$DATA/program$n.desktop"
    n=$((n + 1))
done
table() {  # none|read|placed
    printf 'MENU|Bench|TAVREN\r\n'
    for c in $cats; do printf 'LINK|%s|%s\r\n' "$c" "$(echo "$c" | cut -c1-8 | tr '[:lower:]' '[:upper:]')"; done
    for c in $cats; do
        printf 'MENU|%s|%s\r\nCMD|VIM.EXE|Vim|vim\r\nCMD|NANO.EXE|Nano|nano\r\n' "$c" \
            "$(echo "$c" | cut -c1-8 | tr '[:lower:]' '[:upper:]')"
        case "$1" in
        read) printf 'DESKTOP|X-None\r\n' ;;
        placed) printf 'DESKTOP|%s\r\n' "$c" ;;
        esac
    done
}
for t in none read placed; do
    mkdir "$WORK/desk-$t"
    table "$t" >"$WORK/desk-$t/TAVGEN.TBL"
done
deskrun() {  # none|read|placed
    dir="$WORK/desk-$1"
    (cd "$dir" && env -u TAVPC_FD -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$WORK/data" XDG_DATA_DIRS="$WORK/none" \
        PATH="$WORK/deskbin:$PATH" LANG=de_DE.UTF-8 TAVPC="C=$WORK/drive;W=$dir;pace=off" \
        "$RUNSTAT" "$WORK/time.out" "$BIN" >"$WORK/$1.out" 2>/dev/null </dev/null)
    cut -d' ' -f1-3 "$WORK/time.out" >>"$WORK/$1.times"
}
rm -f "$WORK"/*.times
for t in none read placed; do deskrun "$t"; done
rm -f "$WORK"/*.times
i=0
while [ "$i" -lt $((RUNS * 3)) ]; do
    case $((i % 3)) in
    0) order="none read placed" ;;
    1) order="read placed none" ;;
    *) order="placed none read" ;;
    esac
    for t in $order; do deskrun "$t"; done
    i=$((i + 1))
done
none=$(median 1 "$WORK/none.times")
placed=$(grep -c '\.desktop found\. = ' "$WORK/placed.out")
echo "== 500 desktop entries ($placed placed in menus; medians of $((RUNS * 3)) runs, order turning)"
line "no DESKTOP" none
line "DESKTOP, none fit" read
line "DESKTOP, all fit" placed
printf '  reading the entries adds %s ms wall, %s ms cpu  (goal at most 10 ms)\n' \
    "$(ms $(($(median 1 "$WORK/read.times") - none)))" \
    "$(ms $(($(median 2 "$WORK/read.times") - $(median 2 "$WORK/none.times"))))"
printf '  with the %s items placed and their menus written: %s ms wall\n' "$placed" \
    "$(ms $(($(median 1 "$WORK/placed.times") - none)))"
fi
exit 0
