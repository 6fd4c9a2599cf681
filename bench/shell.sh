#!/bin/sh
# The menu shell, with pacing (the default) and without, beside `dialog --menu` and
# `whiptail --menu` with the same ten items and beside the floor (a static program that writes the
# shell's own first frame in one write: bench/floor.cpp, built here), each on an 80 x 25 pty, in
# three terminals: tmux (TERM xterm-256color, which claims the repeat but repeats one-byte glyphs
# only), libvterm (which repeats any glyph and erases in colour) and libvterm that never answers a
# query. Start-up to the first complete screen, bytes of that screen and of one Down arrow,
# processor time and peak memory of the whole run with every process in it (helpers too), and how
# many processes ran: medians of RUNS starts (9 unless set), each program's starts taking turns
# with the others' (the order rotates from round to round), so that a busy machine weighs on all
# alike.
#   sh bench/shell.sh BUILD_DIR
# BEFORE=OTHER_BUILD_DIR adds that build's shell (pace=off) to the turns, for a before-and-after.
[ -z "${BASH_VERSION:-}" ] && command -v bash >/dev/null 2>&1 && exec bash "$0" "$@"
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-build/release}" && pwd)
TAVREN="$BUILD/bin/TAVREN"
RECORD="$BUILD/test-programs/pty_record"
CXX=${CXX:-c++}
for need in tmux dialog whiptail "$CXX"; do
    command -v "$need" >/dev/null 2>&1 || { echo "shell bench skipped: $need is not installed"; exit 0; }
done
if [ ! -x "$TAVREN" ] || [ ! -x "$RECORD" ]; then echo "shell bench skipped: build $BUILD first"; exit 0; fi
BEFORE_TAVREN=
if [ -n "${BEFORE:-}" ]; then
    BEFORE_TAVREN="$(cd "$BEFORE" && pwd)/bin/TAVREN"
    [ -x "$BEFORE_TAVREN" ] || { echo "shell bench: no $BEFORE_TAVREN"; exit 0; }
fi

SOCKET="tav-bench-shell-$$"
WORK=$(mktemp -d)
trap 'tmux -L "$SOCKET" kill-server >/dev/null 2>&1; rm -rf "$WORK"' EXIT
printf 'set -s escape-time 0\nset -g status off\n' >"$WORK/tmux.conf"

# shellcheck source=bench/lib/menu.sh
. "$HERE/lib/menu.sh"
MENU_ARGS=$(ten_item_menu "$WORK")

run() {  # report terminal pace screen-file|- command...
    report=$1
    terminal=$2
    pace=$3
    screen=$4
    shift 4
    rm -f "$report"
    inner="cd '$WORK' && export TERM=xterm-256color LC_ALL=C.UTF-8 TAVPC='C=$WORK;pace=$pace'; unset COLORTERM;"
    options="--report '$report' --idle 0"
    [ "$screen" = - ] || options="$options --screen '$screen'"
    case $terminal in
        vterm) sh -c "$inner '$RECORD' $options --vterm -- $*" </dev/null >/dev/null 2>&1 ;;
        mute) sh -c "$inner '$RECORD' $options --mute -- $*" </dev/null >/dev/null 2>&1 ;;
        tmux)
            tmux -L "$SOCKET" -f "$WORK/tmux.conf" new-session -d -s bench -x 80 -y 25 \
                "$inner '$RECORD' $options -- $*"
            i=0
            while [ ! -s "$report" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
            tmux -L "$SOCKET" kill-server >/dev/null 2>&1
            ;;
    esac
    [ -s "$report" ] || { echo "no report from: $*" >&2; return 1; }
}

# The floor of each terminal: the frame the shell wrote there (pace=off), built into a static
# program that writes it at once.
floor() {  # terminal
    dir="$WORK/floor-$1"
    mkdir -p "$dir"
    run "$dir/report" "$1" off "$dir/frame" "'$TAVREN'" || return 1
    {
        printf 'static const unsigned char kFrame[] = {\n'
        od -An -v -tu1 "$dir/frame" | tr -s ' \n' ',,' | sed 's/^,//; s/,$//'
        printf '\n};\n'
    } >"$dir/frame.h"
    "$CXX" -O2 -static -I"$dir" "$HERE/floor.cpp" -o "$dir/floor" 2>"$dir/build.log" ||
        "$CXX" -O2 -I"$dir" "$HERE/floor.cpp" -o "$dir/floor" 2>>"$dir/build.log" || return 1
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

command_of() {  # who terminal
    case $1 in
        paced | unpaced) echo "'$TAVREN'" ;;
        before) echo "'$BEFORE_TAVREN'" ;;
        dialog) echo "dialog --menu Main 18 40 11 $MENU_ARGS" ;;
        whiptail) echo "whiptail --menu Main 18 40 11 $MENU_ARGS" ;;
        floor) echo "'$WORK/floor-$2/floor'" ;;
    esac
}
who_of() {  # terminal
    extra=
    [ -z "$BEFORE_TAVREN" ] || extra=before
    case $1 in
        mute) echo "unpaced dialog floor $extra" ;;
        *) echo "paced unpaced dialog whiptail floor $extra" ;;
    esac
}
# The list $2... rotated left by $1 places.
rotate() {
    k=$1
    shift
    k=$((k % $#))
    while [ "$k" -gt 0 ]; do
        first=$1
        shift
        set -- "$@" "$first"
        k=$((k - 1))
    done
    echo "$@"
}

TERMINALS="tmux vterm mute"
floor tmux || { echo "shell bench skipped: the floor program cannot be built (see $CXX)"; exit 0; }
floor vterm || exit 0
mkdir -p "$WORK/floor-mute" && cp "$WORK/floor-vterm/floor" "$WORK/floor-mute/floor"
for k in $(seq 1 "$RUNS"); do
    for terminal in $TERMINALS; do
        # shellcheck disable=SC2046  # the names, one by one
        for who in $(rotate "$k" $(who_of "$terminal")); do
            pace=on
            [ "$who" = paced ] || pace=off
            run "$WORK/${terminal}_$who.$k" "$terminal" "$pace" - "$(command_of "$who" "$terminal")" || exit 0
        done
    done
done
for terminal in $TERMINALS; do
    for who in $(who_of "$terminal"); do
        for name in startup_ms first_bytes down_bytes cpu_ms maxrss_kb processes; do
            # shellcheck disable=SC2046  # one value per run
            note "$terminal" "$who" "$name" "$(median $(fields "${terminal}_$who" "$name"))"
        done
    done
done

# The root menu's grow effect: frames of 8 x 17, 10 x 23, 12 x 29, 14 x 35 and 14 x 37 cells
# after the first, one scan line (64 us) per cell.
grow=$(awk 'BEGIN { printf "%.1f", (136 + 230 + 348 + 490 + 518) * 0.064 }')
COLUMNS_WHO="paced unpaced dialog whiptail floor"
[ -z "$BEFORE_TAVREN" ] || COLUMNS_WHO="$COLUMNS_WHO before"
line() {  # terminal name label format
    printf "  %-30s" "$3"
    for who in $COLUMNS_WHO; do
        v=$(get "$1" "$who" "$2")
        # shellcheck disable=SC2059  # the format is the caller's
        if [ -z "$v" ]; then printf ' %9s' -; else printf " %9$4" "$v"; fi
    done
    printf '\n'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0) print "n/a"; else printf "%.2f", a / b }'; }
for terminal in $TERMINALS; do
    case $terminal in
        tmux) echo "in tmux (repeats one-byte glyphs only)" ;;
        vterm) echo "in libvterm (repeats any glyph, erases in colour)" ;;
        mute) echo "in libvterm that never answers a query" ;;
    esac
    printf "  %-30s %9s %9s %9s %9s %9s" "" paced pace=off dialog whiptail floor
    [ -z "$BEFORE_TAVREN" ] && printf '\n' || printf ' %9s\n' before
    line "$terminal" startup_ms "start-up to first screen ms" .2f
    line "$terminal" first_bytes "bytes, first screen" d
    line "$terminal" down_bytes "bytes, one Down arrow" d
    line "$terminal" cpu_ms "processor ms, whole run" .2f
    line "$terminal" maxrss_kb "peak memory KiB, all processes" d
    line "$terminal" processes "processes in the run" d
    s=$(get "$terminal" unpaced startup_ms)
    echo "  ratios: start-up pace=off/dialog $(ratio "$s" "$(get "$terminal" dialog startup_ms)")," \
        "pace=off/floor $(ratio "$s" "$(get "$terminal" floor startup_ms)");" \
        "processor pace=off/dialog $(ratio "$(get "$terminal" unpaced cpu_ms)" "$(get "$terminal" dialog cpu_ms)");" \
        "Down bytes pace=off/dialog $(ratio "$(get "$terminal" unpaced down_bytes)" "$(get "$terminal" dialog down_bytes)")"
    if [ -n "$BEFORE_TAVREN" ]; then
        echo "  before: start-up/dialog $(ratio "$(get "$terminal" before startup_ms)" "$(get "$terminal" dialog startup_ms)")," \
            "/floor $(ratio "$(get "$terminal" before startup_ms)" "$(get "$terminal" floor startup_ms)");" \
            "processor/dialog $(ratio "$(get "$terminal" before cpu_ms)" "$(get "$terminal" dialog cpu_ms)");" \
            "Down bytes/dialog $(ratio "$(get "$terminal" before down_bytes)" "$(get "$terminal" dialog down_bytes)")"
    fi
    if [ "$terminal" != mute ]; then
        echo "  paced start-up/(grow effect $grow + 5 ms): $(ratio "$(get "$terminal" paced startup_ms)" \
            "$(awk -v g="$grow" 'BEGIN { print g + 5 }')")"
    fi
done
echo "  a terminal that never answers costs pace=off $(awk -v a="$(get mute unpaced startup_ms)" \
    -v b="$(get vterm unpaced startup_ms)" 'BEGIN { printf "%.2f", a - b }') ms more than libvterm, which answers"
echo "goals: start-up pace=off <= 0.45 x dialog's and <= 1.4 x the floor's; processor <= dialog's; Down bytes <="
echo "0.8 x dialog's; a terminal that never answers costs <= 5 ms; start-up with pacing <= the grow effect + 5 ms"
