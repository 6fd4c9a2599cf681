#!/bin/sh
# The menu shell beside `dialog --menu` with the same ten items, each on an 80 x 25 pty inside an
# 80 x 25 tmux pane (pacing off): start-up to the first complete screen, bytes of that screen and
# of one Down arrow (medians of RUNS starts, 9 unless set), peak memory, processor use over 10
# idle seconds.
#   sh bench/shell.sh BUILD_DIR
[ -z "${BASH_VERSION:-}" ] && command -v bash >/dev/null 2>&1 && exec bash "$0" "$@"
set -u
BUILD=$(cd "${1:-build/release}" && pwd)
TAVREN="$BUILD/bin/TAVREN"
RECORD="$BUILD/test-programs/pty_record"
for need in tmux dialog; do
    command -v "$need" >/dev/null 2>&1 || { echo "shell bench skipped: $need is not installed"; exit 0; }
done
if [ ! -x "$TAVREN" ] || [ ! -x "$RECORD" ]; then echo "shell bench skipped: build $BUILD first"; exit 0; fi

SOCKET="tav-bench-shell-$$"
WORK=$(mktemp -d)
trap 'tmux -L "$SOCKET" kill-server >/dev/null 2>&1; rm -rf "$WORK"' EXIT
printf 'set -s escape-time 0\nset -g status off\n' >"$WORK/tmux.conf"

ITEMS="One Two Three Four Five Six Seven Eight Nine Ten"
{
    printf 'Main\r\n'
    for item in $ITEMS; do printf 'Item %s||%s|\r\n' "$item" "$(echo "$item" | tr '[:lower:]' '[:upper:]')"; done
} >"$WORK/TAVREN.TMU"
set --
n=0
for item in $ITEMS; do n=$((n + 1)); set -- "$@" "$n" "Item $item"; done
DIALOG_ARGS=$(printf "'%s' " "$@")

run() {  # report idle-seconds command...
    report=$1
    idle=$2
    shift 2
    rm -f "$report"
    tmux -L "$SOCKET" -f "$WORK/tmux.conf" new-session -d -s bench -x 80 -y 25 \
        "cd '$WORK' && export TERM=xterm-256color TAVPC='C=$WORK;pace=off'; '$RECORD' --report '$report' --idle $idle -- $*"
    i=0
    while [ ! -s "$report" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
    tmux -L "$SOCKET" kill-server >/dev/null 2>&1
    [ -s "$report" ] || { echo "no report from: $*" >&2; return 1; }
}

field() { sed -n "s/.*$2=\([^ ]*\).*/\1/p" "$1"; }
RUNS=${RUNS:-9}  # start-up varies by a millisecond from run to run: the median of several
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
fields() { for k in $(seq 1 "$RUNS"); do field "$WORK/$1.$k" "$2"; done; }

for who in tavren dialog; do
    if [ $who = tavren ]; then cmd="'$TAVREN'"; else cmd="dialog --menu Main 18 40 11 $DIALOG_ARGS"; fi
    for k in $(seq 1 "$RUNS"); do run "$WORK/$who.$k" 0 "$cmd" || exit 0; done
    run "$WORK/$who.idle" 10 "$cmd" || exit 0
    eval "${who}_start=\$(median \$(fields $who startup_ms))"
    eval "${who}_first=\$(field $WORK/$who.1 first_bytes)"
    eval "${who}_down=\$(median \$(fields $who down_bytes))"
    eval "${who}_rss=\$(field $WORK/$who.idle maxrss_kb)"
    eval "${who}_cpu=\$(field $WORK/$who.idle idle_cpu_pct)"
done

# shellcheck disable=SC2154 # the figures are assigned through eval above
awk -v ts="$tavren_start" -v ds="$dialog_start" -v tf="$tavren_first" -v df="$dialog_first" \
    -v td="$tavren_down" -v dd="$dialog_down" -v tr="$tavren_rss" -v dr="$dialog_rss" \
    -v tc="$tavren_cpu" -v dc="$dialog_cpu" 'BEGIN {
    printf "%-28s %10s %10s %8s  %s\n", "", "TAVREN", "dialog", "ratio", "goal"
    printf "%-28s %10.1f %10.1f %8.2f  %s\n", "start-up to first screen ms", ts, ds, (ds > 0 ? ts / ds : 0), "<= 0.50"
    printf "%-28s %10d %10d %8.2f\n", "bytes, first screen", tf, df, (df > 0 ? tf / df : 0)
    printf "%-28s %10d %10d %8.2f  %s\n", "bytes, one Down arrow", td, dd, (dd > 0 ? td / dd : 0), "<= 1.00"
    printf "%-28s %10d %10d %8.2f\n", "peak memory KiB", tr, dr, (dr > 0 ? tr / dr : 0)
    printf "%-28s %10.3f %10.3f %8s  %s\n", "CPU % of a core, 10 s idle", tc, dc, "", "< 1 %"
}'
