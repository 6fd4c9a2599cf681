#!/bin/sh
# The viewer as a pager beside `less`, the pager a user would otherwise reach for, each on an
# 80 x 25 pty of its own shown by libvterm (which answers a program's terminal queries as a
# terminal does), the two taking turns in the same run. Three texts:
#  - a text of 720 lines of 30 to 45 characters: start to the first page (until the screen shows
#    its 24th line), the bytes of that page, the bytes and time of one page flip (PgDn), processor
#    use over 5 idle seconds;
#  - a 50 MB file, and `seq 1 5000000 |`: start to the first page, and End to the last page (until
#    the screen shows the last line);
# and for each, peak memory and processor time of the whole run: the program and every process it
# starts (the pipe's writer and the shell included, the same for both), as pty_record counts them.
# Each run ends with q, which both programs take (less ignores Esc). Medians of RUNS starts (9
# unless set).
# BENCH_TAVPC replaces the machine settings of our runs (pace=off unless set), for a look at a
# setting's cost: BENCH_TAVPC='pace=off;speaker=off' runs them without the speaker's helper.
#   sh bench/viewer.sh BUILD_DIR
[ -z "${BASH_VERSION:-}" ] && command -v bash >/dev/null 2>&1 && exec bash "$0" "$@"
set -u
BUILD=$(cd "${1:-build/release}" && pwd)
VIEWER="$BUILD/bin/TAVREN.OV3"
RECORD="$BUILD/test-programs/pty_record"
command -v less >/dev/null 2>&1 || { echo "viewer bench skipped: less is not installed"; exit 0; }
if [ ! -x "$VIEWER" ] || [ ! -x "$RECORD" ]; then
    echo "viewer bench skipped: build $BUILD first"
    exit 0
fi

# The texts lie in a folder of their own below a home-like tree (here the build folder), not in a
# shared /tmp that other programs change all the time.
WORK=$(mktemp -d "$BUILD/bench-viewer.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
RUNS=${RUNS:-9}

# Lines of words drawn at random (the same each run), so that no two pages look alike to a program
# that sends only what changed.
words() {  # lines seed min max
    awk -v lines="$1" -v seed="$2" -v lo="$3" -v hi="$4" 'BEGIN {
        srand(seed)
        n = split("the a menu key file page help item program shell disk line text drive editor " \
                  "field list window mouse button screen terminal user path name", w, " ")
        for (l = 1; l <= lines; l++) {
            line = ""
            target = lo + int(rand() * (hi - lo + 1))
            while (length(line) < target) line = line (line == "" ? "" : " ") w[1 + int(rand() * n)]
            print substr(line, 1, hi)
        }
    }'
}
words 720 40 30 45 >"$WORK/TEXT.TXT"
# 50 MB: lines of 40 to 80 characters, each led by its number.
words 820000 50 33 73 | awk '{ printf "%07d %s\n", NR, $0 }' >"$WORK/BIG.TXT"
row24() { sed -n 24p "$1" | cut -c1-40; }
last() { tail -n 1 "$1" | cut -c1-40; }

run() {  # report pty_record-options... -- program [arguments...]
    report=$1
    shift
    rm -f "$report"
    (cd "$WORK" && TERM=xterm-256color LESSHISTFILE=- TAVPC="${BENCH_TAVPC:-pace=off}" \
        "$RECORD" --report "$report" --vterm --quiet 300 --wait 60 --quit q "$@" </dev/null >/dev/null 2>&1)
    [ -s "$report" ] || { echo "no report from: $*" >&2; return 1; }
}

field() { sed -n "s/.*$2=\([^ ]*\).*/\1/p" "$1"; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
fields() { for k in $(seq 1 "$RUNS"); do field "$WORK/$1.$k" "$2"; done; }
# shellcheck disable=SC2046 # one word per run
m() { median $(fields "$1" "$2"); }

# less with its defaults, as a user runs it (no LESS options from the environment). Its End key
# goes to the end of what a pipe has sent so far: G goes to the end of the text, as End does here.
# The two take turns, so that both meet the same load of the machine.
for k in $(seq 1 "$RUNS"); do
    for who in ours peer; do
        if [ $who = ours ]; then prog=$VIEWER end=end; else prog=less end=G; fi
        run "$WORK/text.$who.$k" --first "$(row24 "$WORK/TEXT.TXT")" --key '\033[6~' --idle 0 \
            -- env -u LESS "$prog" TEXT.TXT || exit 0
        run "$WORK/big.$who.$k" --first "$(row24 "$WORK/BIG.TXT")" --key $end --until "$(last "$WORK/BIG.TXT")" \
            --idle 0 -- env -u LESS "$prog" BIG.TXT || exit 0
        run "$WORK/seq.$who.$k" --first 24 --key $end --until 5000000 --idle 0 \
            -- sh -c "seq 1 5000000 | exec env -u LESS '$prog'" || exit 0
    done
done
run "$WORK/idle.ours" --idle 5 -- "$VIEWER" TEXT.TXT || exit 0
run "$WORK/idle.peer" --idle 5 -- env -u LESS less TEXT.TXT || exit 0

line() {  # label format ours peer goal
    awk -v label="$1" -v f="$2" -v a="$3" -v b="$4" -v goal="$5" 'BEGIN {
        printf "%-34s " f " " f " %8.2f  %s\n", label, a, b, (b > 0 ? a / b : 0), goal
    }'
}
printf '%-34s %10s %10s %8s  %s\n' "" "TAVREN.OV3" "less" "ratio" "goal"
echo "720 lines"
line "  start to first page ms" "%10.2f" "$(m text.ours startup_ms)" "$(m text.peer startup_ms)" "<= 0.50"
line "  bytes, first page" "%10d" "$(m text.ours first_bytes)" "$(m text.peer first_bytes)" ""
line "  bytes, one page flip" "%10d" "$(m text.ours down_bytes)" "$(m text.peer down_bytes)" "<= 1.00"
line "  page flip to screen ms" "%10.2f" "$(m text.ours down_ms)" "$(m text.peer down_ms)" ""
line "  peak memory KiB" "%10d" "$(m text.ours maxrss_kb)" "$(m text.peer maxrss_kb)" "<= 1.00"
line "  processor time of a run ms" "%10.2f" "$(m text.ours cpu_ms)" "$(m text.peer cpu_ms)" ""
line "  CPU % of a core, 5 s idle" "%10.3f" "$(field "$WORK/idle.ours" idle_cpu_pct)" \
    "$(field "$WORK/idle.peer" idle_cpu_pct)" ""
echo "a 50 MB file ($(wc -l <"$WORK/BIG.TXT") lines)"
line "  start to first page ms" "%10.2f" "$(m big.ours startup_ms)" "$(m big.peer startup_ms)" "<= 0.50"
line "  End to the last page ms" "%10.2f" "$(m big.ours down_ms)" "$(m big.peer down_ms)" "<= 1.00"
line "  peak memory KiB" "%10d" "$(m big.ours maxrss_kb)" "$(m big.peer maxrss_kb)" "<= 1.00"
line "  processor time of a run ms" "%10.2f" "$(m big.ours cpu_ms)" "$(m big.peer cpu_ms)" ""
echo "seq 1 5000000 |"
line "  start to first page ms" "%10.2f" "$(m seq.ours startup_ms)" "$(m seq.peer startup_ms)" "<= 0.50"
line "  End to the last page ms" "%10.2f" "$(m seq.ours down_ms)" "$(m seq.peer down_ms)" "<= 1.00"
line "  peak memory KiB" "%10d" "$(m seq.ours maxrss_kb)" "$(m seq.peer maxrss_kb)" "<= 1.00"
line "  processor time of a run ms" "%10.2f" "$(m seq.ours cpu_ms)" "$(m seq.peer cpu_ms)" ""
