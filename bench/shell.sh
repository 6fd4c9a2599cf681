#!/bin/sh
# The menu shell, with pacing (the default) and without, beside `dialog --menu` and
# `whiptail --menu` with the same ten items, each on an 80 x 25 pty, in two terminals: tmux (TERM
# xterm-256color, which claims the repeat but repeats one-byte glyphs only) and libvterm (which
# repeats any glyph and erases in colour). Start-up to the first complete screen, bytes of that
# screen and of one Down arrow, processor time of the whole run (medians of RUNS starts, 9 unless
# set), peak memory and processor use over 10 idle seconds (tmux only).
#   sh bench/shell.sh BUILD_DIR
[ -z "${BASH_VERSION:-}" ] && command -v bash >/dev/null 2>&1 && exec bash "$0" "$@"
set -u
BUILD=$(cd "${1:-build/release}" && pwd)
TAVREN="$BUILD/bin/TAVREN"
RECORD="$BUILD/test-programs/pty_record"
for need in tmux dialog whiptail; do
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
MENU_ARGS=$(printf "'%s' " "$@")

run() {  # report terminal idle-seconds pace command...
    report=$1
    terminal=$2
    idle=$3
    pace=$4
    shift 4
    rm -f "$report"
    inner="cd '$WORK' && export TERM=xterm-256color TAVPC='C=$WORK;pace=$pace'; unset COLORTERM;"
    if [ "$terminal" = vterm ]; then
        sh -c "$inner '$RECORD' --report '$report' --idle $idle --vterm -- $*" </dev/null >/dev/null 2>&1
    else
        tmux -L "$SOCKET" -f "$WORK/tmux.conf" new-session -d -s bench -x 80 -y 25 \
            "$inner '$RECORD' --report '$report' --idle $idle -- $*"
        i=0
        while [ ! -s "$report" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
        tmux -L "$SOCKET" kill-server >/dev/null 2>&1
    fi
    [ -s "$report" ] || { echo "no report from: $*" >&2; return 1; }
}

field() { sed -n "s/.*$2=\([^ ]*\).*/\1/p" "$1"; }
RUNS=${RUNS:-9}  # start-up varies by a millisecond from run to run: the median of several
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
fields() { for k in $(seq 1 "$RUNS"); do field "$WORK/$1.$k" "$2"; done; }

# Results as lines "terminal who name value".
RESULTS="$WORK/results"
: >"$RESULTS"
note() { echo "$1 $2 $3 $4" >>"$RESULTS"; }
get() { awk -v t="$1" -v w="$2" -v n="$3" '$1 == t && $2 == w && $3 == n { print $4 }' "$RESULTS"; }

WHO="paced unpaced dialog whiptail"
for terminal in tmux vterm; do
    for who in $WHO; do
        pace=on
        case $who in
            paced) cmd="'$TAVREN'" ;;
            unpaced) cmd="'$TAVREN'"; pace=off ;;
            dialog) cmd="dialog --menu Main 18 40 11 $MENU_ARGS" ;;
            whiptail) cmd="whiptail --menu Main 18 40 11 $MENU_ARGS" ;;
        esac
        key=${terminal}_$who
        for k in $(seq 1 "$RUNS"); do run "$WORK/$key.$k" "$terminal" 0 "$pace" "$cmd" || exit 0; done
        for name in startup_ms first_bytes down_bytes cpu_ms; do
            # shellcheck disable=SC2046  # one value per run
            note "$terminal" "$who" "$name" "$(median $(fields "$key" "$name"))"
        done
        if [ "$terminal" = tmux ]; then
            run "$WORK/$key.idle" tmux 10 "$pace" "$cmd" || exit 0
            note tmux "$who" maxrss_kb "$(field "$WORK/$key.idle" maxrss_kb)"
            note tmux "$who" idle_cpu_pct "$(field "$WORK/$key.idle" idle_cpu_pct)"
        fi
    done
done

# The root menu's grow effect: frames of 8 x 17, 10 x 23, 12 x 29, 14 x 35 and 14 x 37 cells
# after the first, one scan line (64 us) per cell.
grow=$(awk 'BEGIN { printf "%.1f", (136 + 230 + 348 + 490 + 518) * 0.064 }')
row() {  # terminal name
    for who in $WHO; do get "$1" "$who" "$2"; done
}
for terminal in tmux vterm; do
    if [ "$terminal" = tmux ]; then
        echo "in tmux (repeats one-byte glyphs only)"
    else
        echo "in libvterm (repeats any glyph, erases in colour)"
    fi
    # shellcheck disable=SC2046  # four values each
    set -- $(row "$terminal" startup_ms) $(row "$terminal" first_bytes) $(row "$terminal" down_bytes) \
        $(row "$terminal" cpu_ms)
    awk -v grow="$grow" -v ps="$1" -v us="$2" -v ds="$3" -v ws="$4" -v pf="$5" -v uf="$6" -v df="$7" \
        -v wf="$8" -v pd="$9" -v ud="${10}" -v dd="${11}" -v wd="${12}" -v pc="${13}" -v uc="${14}" \
        -v dc="${15}" -v wc="${16}" 'BEGIN {
        printf "  %-28s %9s %9s %9s %9s   %s\n", "", "paced", "pace=off", "dialog", "whiptail", "ratios"
        printf "  %-28s %9.1f %9.1f %9.1f %9.1f   paced/(grow %.1f + 5) %.2f, pace=off/dialog %.2f\n",
            "start-up to first screen ms", ps, us, ds, ws, grow, ps / (grow + 5), (ds > 0 ? us / ds : 0)
        printf "  %-28s %9d %9d %9d %9d   pace=off/whiptail %.2f, pace=off/dialog %.2f, paced/whiptail %.2f\n",
            "bytes, first screen", pf, uf, df, wf, (wf > 0 ? uf / wf : 0), (df > 0 ? uf / df : 0), (wf > 0 ? pf / wf : 0)
        printf "  %-28s %9d %9d %9d %9d   pace=off/dialog %.2f\n", "bytes, one Down arrow", pd, ud, dd, wd,
            (dd > 0 ? ud / dd : 0)
        printf "  %-28s %9.2f %9.2f %9.2f %9.2f   pace=off/dialog %.2f (a busy machine slows this less)\n",
            "processor ms, whole run", pc, uc, dc, wc, (dc > 0 ? uc / dc : 0)
    }'
done
# shellcheck disable=SC2046  # four values each
set -- $(row tmux maxrss_kb) $(row tmux idle_cpu_pct)
awk -v pr="$1" -v ur="$2" -v dr="$3" -v wr="$4" -v pc="$5" -v uc="$6" -v dc="$7" -v wc="$8" 'BEGIN {
    printf "  %-28s %9d %9d %9d %9d\n", "peak memory KiB (tmux)", pr, ur, dr, wr
    printf "  %-28s %9.3f %9.3f %9.3f %9.3f   goal < 1 %%\n", "CPU % of a core, 10 s idle", pc, uc, dc, wc
}'
echo "goals: first screen <= whiptail's where the terminal repeats any glyph and erases in colour, <= dialog's"
echo "elsewhere; start-up with pacing <= the grow effect + 5 ms"
