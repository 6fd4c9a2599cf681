#!/bin/sh
# TAVGEN's disk search against GNU find and fd (fdfind -j2) looking for the same 40 program
# names over the same tree (/usr as drive C:), warm cache. Prints wall times, ratios and TAVGEN's
# peak memory. Goals: at most half of find's time, within twice fdfind -j2's, under 16 MiB.
# Never fails the build: a missing peer is reported and skipped.
BUILD=${1:-build/release}
TREE=${TREE:-/usr}
RUNS=${RUNS:-3}
BIN="$BUILD/bin/TAVGEN"
if [ ! -x "$BIN" ]; then echo "generator bench: $BIN not built"; exit 0; fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavgen-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM

NAMES="vim vi nano emacs mcedit joe micro jed bash zsh fish dash ksh tcsh tmux screen mc ranger
nnn vifm ncdu less htop btop top iotop glances python3 gdb gcc make git perl mutt neomutt lynx
w3m elinks nethack robots"

# The table: one menu, one CMD record per name (an executable "vim" is VIM.EXE in the DOS view).
{
    printf 'MENU|Bench|TAVREN\r\n'
    for n in $NAMES; do
        printf 'CMD|%s.EXE|%s|%s\r\n' "$(echo "$n" | tr '[:lower:]' '[:upper:]')" "$n" "$n"
    done
} >"$WORK/TAVGEN.TBL"
count=$(echo "$NAMES" | wc -w)

# find: one -name test per program; fd: one anchored alternation, hidden entries skipped as
# TAVGEN skips them, ignore files not honoured (TAVGEN walks everything).
FIND_EXPR=""
REGEX=""
for n in $NAMES; do
    if [ -z "$FIND_EXPR" ]; then FIND_EXPR="-name $n"; else FIND_EXPR="$FIND_EXPR -o -name $n"; fi
    if [ -z "$REGEX" ]; then REGEX="$n"; else REGEX="$REGEX|$n"; fi
done
REGEX="^($REGEX)\$"

run_find() {
    # shellcheck disable=SC2086
    find "$TREE" \( $FIND_EXPR \) >"$WORK/find.out" 2>/dev/null
}
run_fd() {
    fdfind -j2 -I "$REGEX" "$TREE" >"$WORK/fd.out" 2>/dev/null
}

now() { date +%s.%N; }
# Best wall time of RUNS runs, in seconds.
best() {
    b=""
    i=0
    while [ $i -lt "$RUNS" ]; do
        s=$(now); "$1"; e=$(now)
        t=$(awk "BEGIN { print $e - $s }")
        if [ -z "$b" ] || awk "BEGIN { exit !($t < $b) }"; then b=$t; fi
        i=$((i + 1))
    done
    printf '%.3f' "$b"
}

case "$BIN" in /*) ;; *) BIN="$(pwd)/$BIN" ;; esac
run_tavgen() {
    (cd "$WORK" && env -u TAVPC_FD TAVPC="C=$TREE;W=$WORK;pace=off" "$BIN" >"$WORK/tavgen.out" 2>&1 </dev/null)
}

echo "tree $TREE, $count program names, best of $RUNS warm runs"
run_tavgen; run_find            # warm the cache
t_tav=$(best run_tavgen)
found=$(grep -c ' found\. = ' "$WORK/tavgen.out")
dirs=$(grep -c '^Searching directory ' "$WORK/tavgen.out")
echo "TAVGEN        ${t_tav} s  ($dirs directories, $found programs found)"
t_find=$(best run_find)
echo "find          ${t_find} s  ($(wc -l <"$WORK/find.out") matches)"
printf 'TAVGEN / find      %.2f  (goal at most 0.50)\n' "$(awk "BEGIN { print $t_tav / $t_find }")"
if command -v fdfind >/dev/null 2>&1; then
    run_fd
    t_fd=$(best run_fd)
    echo "fdfind -j2    ${t_fd} s  ($(wc -l <"$WORK/fd.out") matches)"
    printf 'TAVGEN / fdfind    %.2f  (goal at most 2.00)\n' "$(awk "BEGIN { print $t_tav / $t_fd }")"
else
    echo "fdfind not installed (Debian package fd-find): skipped"
fi
if [ -x /usr/bin/time ]; then
    peak=$( (cd "$WORK" && env -u TAVPC_FD TAVPC="C=$TREE;W=$WORK;pace=off" /usr/bin/time -v "$BIN" \
        2>&1 >/dev/null </dev/null) | sed -n 's/.*Maximum resident set size (kbytes): //p')
    printf 'TAVGEN peak memory  %d KiB  (goal under 16384)\n' "$peak"
else
    echo "/usr/bin/time not installed (Debian package time): peak memory not measured"
fi
exit 0
