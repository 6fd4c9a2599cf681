#!/bin/sh
# The file selector TAVREN.OV4 beside `dialog --fselect` on the same directories of 500, 5,000 and
# 100,000 entries (ten subdirectories; names of mixed length, most of the larger ones needing
# aliases), each run on an 80 x 25 pty of its own (pacing off) shown by libvterm, which answers
# a program's terminal queries at once as a terminal does, the two programs taking turns in the
# same run. Measured, as medians of RUNS starts (7 unless set):
#  - start to the first complete list: from the start of the program to the last byte of its first
#    screen (the output then quiet for a second: dialog may clear the screen before it reads);
#  - the bytes of one bar move (Down; dialog's focus moved to its file list first);
#  - a type-ahead letter: the time from the key to the last byte of the screen's answer, and its
#    bytes. The letter is x, whose names sort last: past the cut of a list that shows 500 entries,
#    so ours looks it up in the directory and shows the list from there (every entry is reachable
#    this way); dialog's letter goes to its path field, which moves its lists;
#  - peak memory and the processor time of a whole run (start, the two keys, the end), the
#    program and every process it starts, which a busy machine distorts less than the clock;
#  - the start time per 1000 entries, which should stay flat as the directory grows (ours reads
#    every entry, to count them and to keep those that sort first);
#  - the floor: a bare read of the folder (getdents64, nothing else), and our start beside it.
# BENCH_TAVPC is added to the machine settings of our runs, for a look at a setting's cost:
# BENCH_TAVPC='speaker=off' runs them without the speaker's helper.
#   sh bench/selector.sh BUILD_DIR
[ -z "${BASH_VERSION:-}" ] && command -v bash >/dev/null 2>&1 && exec bash "$0" "$@"
set -u
BUILD=$(cd "${1:-build/release}" && pwd)
SELECTOR="$BUILD/bin/TAVREN.OV4"
RECORD="$BUILD/test-programs/pty_record"
DIRREAD="$BUILD/bench/dirread"
command -v dialog >/dev/null 2>&1 || { echo "selector bench skipped: dialog is not installed"; exit 0; }
if [ ! -x "$SELECTOR" ] || [ ! -x "$RECORD" ] || [ ! -x "$DIRREAD" ]; then echo "selector bench skipped: build $BUILD first"; exit 0; fi

WORK=$(mktemp -d)
# The reports go beside the drive, not into it: a drive root that changes under every start would
# be listed anew by every start (its listing is trusted only once it has been still a moment),
# and that is the bench's doing, not the selector's.
REPORTS=$(mktemp -d)
trap 'rm -rf "$WORK" "$REPORTS"' EXIT
RUNS=${RUNS:-7}
SIZES=${SIZES:-"500 5000 100000"}

# n entries: ten subdirectories; 245 8.3 names starting with a, 245 long names starting with b,
# and the rest: 8.3 names, long names with blanks, long names without, names without a dot.
make_dir() {
    dir=$1
    n=$2
    mkdir -p "$dir"
    (
        cd "$dir" || exit 1
        for i in 0 1 2 3 4 5 6 7 8 9; do mkdir "dir$i"; done
        i=10
        while [ $i -lt "$n" ]; do
            if [ $i -lt 255 ]; then
                : >"a$i.txt"
            elif [ $i -lt 500 ]; then
                : >"b$i long name.txt"
            else
                case $((i % 10)) in
                    0 | 1 | 2 | 3) : >"f$i.txt" ;;
                    4 | 5 | 6) : >"Report $i final draft.txt" ;;
                    7 | 8) : >"data_export_$i.csv" ;;
                    9) : >"x$i" ;;
                esac
            fi
            i=$((i + 1))
        done
    )
    sleep 0.3  # a directory changed a moment ago is read afresh by the DOS view: let it settle
}

# run REPORT PROGRAM-AND-OPTIONS...: one start on a pty of pty_record's own.
run() {
    report=$1
    shift
    rm -f "$report"
    (cd "$WORK/answers" && TERM=xterm-256color TAVPC="C=$WORK;pace=off${BENCH_TAVPC:+;$BENCH_TAVPC}" \
        "$RECORD" --report "$report" --idle 0 --wait 120 --quiet 1000 --vterm "$@" </dev/null >/dev/null 2>&1)
    [ -s "$report" ] || { echo "no report from: $*" >&2; return 1; }
}

field() { sed -n "s/.*$2=\([^ ]*\).*/\1/p" "$1"; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
fields() { for k in $(seq 1 "$RUNS"); do field "$REPORTS/$1.$k" "$2"; done; }

mkdir -p "$WORK/answers"
printf '%-8s %-32s %11s %10s %7s  %s\n' "entries" "" "TAVREN.OV4" "dialog" "ratio" "goal"
for n in $SIZES; do
    dir="$WORK/d$n"
    make_dir "$dir" "$n"
    for k in $(seq 1 "$RUNS"); do
        run "$REPORTS/ours.$n.$k" --letter x -- "$SELECTOR" "C:\\d$n\\*.*" || exit 0
        run "$REPORTS/dialog.$n.$k" --letter x --letter-first --before "$(printf '\t\t\t\t')" -- \
            dialog --fselect "$dir/" 22 76 || exit 0
        "$DIRREAD" "$dir" 3 | cut -d' ' -f1 >"$REPORTS/floor.$n.$k"
    done
    # shellcheck disable=SC2046 # one word per run
    floor=$(median $(for k in $(seq 1 "$RUNS"); do cat "$REPORTS/floor.$n.$k"; done))
    # The median of one figure of one program over the runs.
    # shellcheck disable=SC2046 # one word per run
    m() { median $(fields "$1.$n" "$2"); }
    awk -v n="$n" -v ts="$(m ours startup_ms)" -v ds="$(m dialog startup_ms)" -v td="$(m ours down_bytes)" \
        -v dd="$(m dialog down_bytes)" -v tl="$(m ours letter_ms)" -v dl="$(m dialog letter_ms)" \
        -v tb="$(m ours letter_bytes)" -v db="$(m dialog letter_bytes)" -v tr="$(m ours maxrss_kb)" \
        -v dr="$(m dialog maxrss_kb)" -v tc="$(m ours cpu_ms)" -v dc="$(m dialog cpu_ms)" -v fl="$floor" 'BEGIN {
        r = ds > 0 ? ts / ds : 0
        printf "%-8d %-32s %11.1f %10.1f %7.2f  %s\n", n, "start to first list ms", ts, ds, r, "<= 0.50"
        printf "%-8s %-32s %11.3f %10.3f %7.2f  %s\n", "", "start ms per 1000 entries", ts * 1000 / n, ds * 1000 / n, r, "flat"
        printf "%-8s %-32s %11.1f %10.3f %7.2f  %s\n", "", "start beside a bare read ms", ts, fl, (fl > 0 ? ts / fl : 0), (n >= 100000 ? "<= 3.00" : "")
        printf "%-8s %-32s %11.1f %10.1f %7.2f\n", "", "processor time of a run ms", tc, dc, (dc > 0 ? tc / dc : 0)
        printf "%-8s %-32s %11d %10d %7.2f  %s\n", "", "bytes, one bar move", td, dd, (dd > 0 ? td / dd : 0), "<= 1.00"
        printf "%-8s %-32s %11.2f %10.2f %7.2f\n", "", "type-ahead letter to screen ms", tl, dl, (dl > 0 ? tl / dl : 0)
        printf "%-8s %-32s %11d %10d %7.2f\n", "", "bytes, type-ahead letter", tb, db, (db > 0 ? tb / db : 0)
        printf "%-8s %-32s %11d %10d %7.2f  %s\n", "", "peak memory KiB", tr, dr, (dr > 0 ? tr / dr : 0), (n >= 100000 ? "< 16384" : "")
    }'
    rm -rf "$dir"
done
