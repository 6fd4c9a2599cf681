#!/bin/sh
# The menu shell idle, and its answer to a key and to Esc, beside `dialog --menu`, in the same run.
#
# Both run in tmux at 80 x 25 with TERM=xterm-256color, each as the user runs it: TAVREN on a menu
# of ten items, dialog on the same ten. Measured:
#  - processor time over 10 idle seconds of every process of each (the program and anything it
#    started: /proc/PID/schedstat, nanoseconds on the CPU, summed over the process tree);
#  - key latency: Down sent with tmux until the pane shows the bar moved (Down and Up in turn), for
#    both, beside a floor program that only echoes what it reads (what tmux itself takes);
#  - Esc latency: a lone Esc until the pane shows that the program ended (both end on it).
# Each kind of trial takes turns between the programs. Usage: sh bench/idle.sh BUILD_DIR. Never
# fails the build: problems are printed and skipped.

BUILD=${1:-build/release}
TAVREN="$(cd "$BUILD" 2>/dev/null && pwd)/bin/TAVREN"
SOCKET="tavbench-idle-$$"
TMUX_CMD="tmux -L $SOCKET -f /dev/null"
WORK=$(mktemp -d)
TRIALS=${TRIALS:-15}

# shellcheck disable=SC2317 # called by the trap
cleanup() {
    $TMUX_CMD kill-server 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

if [ ! -x "$TAVREN" ]; then echo "idle: $TAVREN not built; skipped"; exit 0; fi
if ! command -v tmux >/dev/null 2>&1; then echo "idle: tmux missing; skipped"; exit 0; fi
if ! command -v dialog >/dev/null 2>&1; then echo "idle: dialog missing; skipped"; exit 0; fi
if ! command -v python3 >/dev/null 2>&1; then echo "idle: python3 missing; skipped"; exit 0; fi

# shellcheck source=bench/lib/menu.sh
. "$(dirname "$0")/lib/menu.sh"
MENU_ARGS=$(ten_item_menu "$WORK")

now_us() { date +%s%6N; }

pane_pid() { $TMUX_CMD list-panes -t "$1" -F '#{pane_pid}' 2>/dev/null; }

# With attributes: dialog's selection bar moves by colour alone.
pane_hash() { $TMUX_CMD capture-pane -e -p -t "$1" 2>/dev/null | md5sum | cut -d' ' -f1; }

# Waits until the pane's text differs from hash $2 (at most 3 s); prints the time it changed.
wait_change() {
    deadline=$(($(date +%s) + 3))
    while [ "$(pane_hash "$1")" = "$2" ]; do
        if [ "$(date +%s)" -gt "$deadline" ]; then break; fi
    done
    now_us
}

# Processor time in ns of process $1 and every process below it.
tree_cpu_ns() {
    total=0
    for pid in $1 $(descendants "$1"); do
        ns=$(cut -d' ' -f1 "/proc/$pid/schedstat" 2>/dev/null || echo 0)
        total=$((total + ns))
    done
    echo "$total"
}
descendants() {
    # shellcheck disable=SC2013 # process ids, separated by blanks
    for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
        echo "$child"
        descendants "$child"
    done
}

# Starts program $2 (a command line) in session $1 in its own pane, and waits until it is drawn.
start() {
    $TMUX_CMD kill-session -t "$1" 2>/dev/null
    $TMUX_CMD new-session -d -s "$1" -x 80 -y 25 -e TERM=xterm-256color -e LC_ALL=C.UTF-8 \
        "cd '$WORK' && TAVPC='C=$WORK;pace=off' $2; echo ended; sleep 60"
    deadline=$(($(date +%s) + 5))
    until $TMUX_CMD capture-pane -p -t "$1" 2>/dev/null | grep -q "$3"; do
        if [ "$(date +%s)" -gt "$deadline" ]; then return 1; fi
        sleep 0.05
    done
    sleep 0.5
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0 || a == "n/a" || b == "n/a") print "n/a"; else printf "%.2f", a / b }'; }

OURS="'$TAVREN'"
PEER="dialog --menu Main 18 40 11 $MENU_ARGS"
# The floor: a program that sleeps in a blocking read and shows how many bytes came so far.
cat >"$WORK/floor.py" <<'PY'
import os, tty
tty.setraw(0)
total = 0
while True:
    data = os.read(0, 64)
    if data == b"\x1b":
        break
    total += len(data)
    os.write(1, b"\r%d bytes   " % total)
PY
FLOOR="python3 '$WORK/floor.py'"

start ours "$OURS" "Dos" || { echo "idle: the shell did not come up; skipped"; exit 0; }
start peer "$PEER" "Item Ten" || { echo "idle: dialog did not come up; skipped"; exit 0; }
start floor "$FLOOR; printf 'x'" "" || true

# 1. Processor time over 10 idle seconds, both at once, every process of each.
ours_pid=$(pane_pid ours)
peer_pid=$(pane_pid peer)
ours0=$(tree_cpu_ns "$ours_pid")
peer0=$(tree_cpu_ns "$peer_pid")
sleep 10
ours_cpu=$(($(tree_cpu_ns "$ours_pid") - ours0))
peer_cpu=$(($(tree_cpu_ns "$peer_pid") - peer0))
echo "idle CPU over 10 s, all processes: ours $(awk -v n="$ours_cpu" 'BEGIN{printf "%.3f", n/1e6}') ms" \
    "($(descendants "$ours_pid" | wc -l) process(es) below the pane's shell), dialog $(awk -v n="$peer_cpu" 'BEGIN{printf "%.3f", n/1e6}') ms" \
    "($(descendants "$peer_pid" | wc -l)), ratio $(ratio "$ours_cpu" "$peer_cpu")"

# 2. Key latency: Down and Up in turn, the programs taking turns.
: >"$WORK/ours"
: >"$WORK/peer"
: >"$WORK/floor"
i=0
while [ $i -lt "$TRIALS" ]; do
    key=Down
    [ $((i % 2)) -eq 1 ] && key=Up
    for who in ours peer floor; do
        k=$key
        [ "$who" = floor ] && k=x
        hash=$(pane_hash "$who")
        sent=$(now_us)
        $TMUX_CMD send-keys -t "$who" "$k"
        echo $(($(wait_change "$who" "$hash") - sent)) >>"$WORK/$who"
        sleep 0.1
    done
    i=$((i + 1))
done
ours_key=$(median <"$WORK/ours")
peer_key=$(median <"$WORK/peer")
floor_key=$(median <"$WORK/floor")
echo "key latency on screen (median of $TRIALS, us): ours $ours_key, dialog $peer_key, floor $floor_key;" \
    "ours/dialog $(ratio "$ours_key" "$peer_key"), ours beyond the floor $(awk -v a="$ours_key" -v b="$floor_key" \
    'BEGIN { if (b == "n/a") print "n/a"; else print a - b }')"

# 3. Esc latency: each program ends on it; taking turns, started anew each time.
: >"$WORK/ours"
: >"$WORK/peer"
i=0
while [ $i -lt 5 ]; do
    for who in ours peer; do
        if [ "$who" = ours ]; then start ours "$OURS" "Dos"; else start peer "$PEER" "Item Ten"; fi
        hash=$(pane_hash "$who")
        sent=$(now_us)
        $TMUX_CMD send-keys -t "$who" Escape
        echo $(($(wait_change "$who" "$hash") - sent)) >>"$WORK/$who"
    done
    i=$((i + 1))
done
ours_esc=$(median <"$WORK/ours")
peer_esc=$(median <"$WORK/peer")
echo "Esc latency on screen (median of 5, us): ours $ours_esc, dialog $peer_esc, ratio $(ratio "$ours_esc" "$peer_esc")"
echo "goals: idle CPU not measurable (no process of ours wakes); a key on screen within 2000 us of the floor;"
echo "Esc within 50000 us"
exit 0
