#!/bin/sh
# The help viewer beside `less`, the pager a user would otherwise reach for, on the same 40-page
# text file (720 lines of 18-line pages), each on an 80 x 25 pty inside an 80 x 25 tmux pane:
# start-up to the first complete page (the last byte before the output rests for 300 ms), bytes
# written for one page flip (PgDn), peak memory, processor time of a whole run (start, one flip,
# Esc; a busy machine slows it less than the clock), and processor use over 5 idle seconds.
# Medians of RUNS starts (9 unless set).
#   sh bench/viewer.sh BUILD_DIR
[ -z "${BASH_VERSION:-}" ] && command -v bash >/dev/null 2>&1 && exec bash "$0" "$@"
set -u
BUILD=$(cd "${1:-build/release}" && pwd)
VIEWER="$BUILD/bin/TAVREN.OV3"
RECORD="$BUILD/test-programs/pty_record"
for need in tmux less; do
    command -v "$need" >/dev/null 2>&1 || { echo "viewer bench skipped: $need is not installed"; exit 0; }
done
if [ ! -x "$VIEWER" ] || [ ! -x "$RECORD" ]; then
    echo "viewer bench skipped: build $BUILD first"
    exit 0
fi

SOCKET="tav-bench-viewer-$$"
# The text lies where help files lie, in a folder of their own below a home-like tree (here the
# build folder). Our programs map every folder on the way to its DOS name and list each once; a
# shared /tmp that other programs change all the time would be listed anew on every start.
WORK=$(mktemp -d "$BUILD/bench-viewer.XXXXXX")
trap 'tmux -L "$SOCKET" kill-server >/dev/null 2>&1; rm -rf "$WORK"' EXIT
printf 'set -s escape-time 0\nset -g status off\n' >"$WORK/tmux.conf"

# 40 pages of text as a help file of this system reads: a heading on each page, then lines of
# 30 to 45 characters of words drawn at random (the same each run), so that no two pages look
# alike to a program that sends only what changed; Linux line ends, which both read as they are.
awk 'BEGIN {
    srand(40)
    n = split("the a menu key file page help item program shell disk line text drive editor " \
              "field list window mouse button screen terminal user path name", words, " ")
    for (p = 1; p <= 40; p++) {
        printf ".h2Page %d\n", p
        for (l = 2; l <= 18; l++) {
            line = ""
            target = 30 + int(rand() * 16)
            while (length(line) < target) line = line (line == "" ? "" : " ") words[1 + int(rand() * n)]
            print substr(line, 1, 45)
        }
    }
}' >"$WORK/TEXT.HLP"

run() {  # report idle-seconds command...
    report=$1
    idle=$2
    shift 2
    rm -f "$report"
    tmux -L "$SOCKET" -f "$WORK/tmux.conf" new-session -d -s bench -x 80 -y 25 \
        "cd '$WORK' && export TERM=xterm-256color LESSHISTFILE=- TAVPC='pace=off'; \
         '$RECORD' --report '$report' --quiet 300 --idle $idle --key '\\033[6~' -- $*"
    i=0
    while [ ! -s "$report" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
    tmux -L "$SOCKET" kill-server >/dev/null 2>&1
    [ -s "$report" ] || { echo "no report from: $*" >&2; return 1; }
}

field() { sed -n "s/.*$2=\([^ ]*\).*/\1/p" "$1"; }
RUNS=${RUNS:-9}
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
fields() { for k in $(seq 1 "$RUNS"); do field "$WORK/$1.$k" "$2"; done; }

# less with its defaults, as a user runs it (no LESS options from the environment).
viewer_cmd="'$VIEWER' TEXT.HLP"
less_cmd="env -u LESS less TEXT.HLP"
# The two take turns, so that both meet the same load of the machine.
for k in $(seq 1 "$RUNS"); do
    run "$WORK/viewer.$k" 0 "$viewer_cmd" || exit 0
    run "$WORK/less.$k" 0 "$less_cmd" || exit 0
done
run "$WORK/viewer.idle" 5 "$viewer_cmd" || exit 0
run "$WORK/less.idle" 5 "$less_cmd" || exit 0
for who in viewer less; do
    eval "${who}_start=\$(median \$(fields $who startup_ms))"
    eval "${who}_first=\$(median \$(fields $who first_bytes))"
    eval "${who}_flip=\$(median \$(fields $who down_bytes))"
    eval "${who}_rss=\$(median \$(fields $who maxrss_kb))"
    eval "${who}_run=\$(median \$(fields $who cpu_ms))"
    eval "${who}_cpu=\$(field $WORK/$who.idle idle_cpu_pct)"
done

# shellcheck disable=SC2154 # the figures are assigned through eval above
awk -v vs="$viewer_start" -v ls="$less_start" -v vf="$viewer_first" -v lf="$less_first" \
    -v vp="$viewer_flip" -v lp="$less_flip" -v vr="$viewer_rss" -v lr="$less_rss" \
    -v vc="$viewer_cpu" -v lc="$less_cpu" -v vu="$viewer_run" -v lu="$less_run" 'BEGIN {
    printf "%-28s %10s %10s %8s  %s\n", "", "TAVREN.OV3", "less", "ratio", "goal"
    printf "%-28s %10.1f %10.1f %8.2f  %s\n", "start-up to first page ms", vs, ls, (ls > 0 ? vs / ls : 0), "<= 0.50"
    printf "%-28s %10d %10d %8.2f\n", "bytes, first page", vf, lf, (lf > 0 ? vf / lf : 0)
    printf "%-28s %10d %10d %8.2f  %s\n", "bytes, one page flip", vp, lp, (lp > 0 ? vp / lp : 0), "<= 1.00"
    printf "%-28s %10d %10d %8.2f  %s\n", "peak memory KiB", vr, lr, (lr > 0 ? vr / lr : 0), "<= 1.00"
    printf "%-28s %10.2f %10.2f %8.2f\n", "processor time of a run ms", vu, lu, (lu > 0 ? vu / lu : 0)
    printf "%-28s %10.3f %10.3f\n", "CPU % of a core, 5 s idle", vc, lc
}'
