#!/bin/sh
# Idle cost and key latency of our busy-polling loop beside `dialog --menu`, in the same run.
#
# Both run in tmux at 80 x 25 with TERM=xterm-256color. Measured:
#  - processor time over 10 idle seconds (/proc/PID/schedstat, nanoseconds on the CPU);
#  - key latency: a key sent with tmux until the pane shows its effect (both programs), and for
#    ours also until the program saw the key (its own timestamp);
#  - Esc latency: the same for a lone Esc (dialog ends on it).
# Usage: sh bench/idle.sh BUILD_DIR. Never fails the build: problems are printed and skipped.

BUILD=${1:-build/release}
POLLER="$(cd "$BUILD" 2>/dev/null && pwd)/test-programs/idlepoll"
SOCKET="tavbench-idle-$$"
TMUX_CMD="tmux -L $SOCKET -f /dev/null"
WORK=$(mktemp -d)
LOG="$WORK/keys.log"
TRIALS=15

# shellcheck disable=SC2317 # called by the trap
cleanup() {
    $TMUX_CMD kill-server 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

if [ ! -x "$POLLER" ]; then echo "idle: $POLLER not built; skipped"; exit 0; fi
if ! command -v tmux >/dev/null 2>&1; then echo "idle: tmux missing; skipped"; exit 0; fi
if ! command -v dialog >/dev/null 2>&1; then echo "idle: dialog missing; skipped"; exit 0; fi

now_us() { date +%s%6N; }

pane_pid() { $TMUX_CMD list-panes -t "$1" -F '#{pane_pid}' 2>/dev/null; }

# With attributes: dialog's selection bar moves by colour alone.
pane_hash() { $TMUX_CMD capture-pane -e -p -t "$1" 2>/dev/null | md5sum | cut -d' ' -f1; }

# Waits until the pane's text differs from hash $2 (at most 3 s); prints the time it changed.
wait_change() {
    deadline=$(( $(date +%s) + 3 ))
    while [ "$(pane_hash "$1")" = "$2" ]; do
        if [ "$(date +%s)" -gt "$deadline" ]; then break; fi
    done
    now_us
}

# shellcheck disable=SC2317 # called through command substitution
cpu_ns() { cut -d' ' -f1 "/proc/$1/schedstat" 2>/dev/null || echo 0; }

# shellcheck disable=SC2317 # called through command substitution
lines() { if [ -f "$LOG" ]; then wc -l < "$LOG"; else echo 0; fi; }

# Sends key $2 to session $1 whose program logs "<µs> ..." lines to $3; waits until the log grows;
# prints the latencies in µs until the program saw it and until the pane changed.
logged_key() {
    log=$3
    before=$(wc -l < "$log" 2>/dev/null || echo 0)
    hash=$(pane_hash "$1")
    sent=$(now_us)
    $TMUX_CMD send-keys -t "$1" "$2"
    changed=$(wait_change "$1" "$hash")
    deadline=$(( $(date +%s) + 3 ))
    while [ "$(wc -l < "$log" 2>/dev/null || echo 0)" -le "$before" ] && [ "$(date +%s)" -le "$deadline" ]; do :; done
    seen=$(tail -n 1 "$log" | cut -d' ' -f1)
    echo "$(( seen - sent )) $(( changed - sent ))"
}
our_key() { logged_key ours "$1" "$LOG"; }

start_dialog() {
    $TMUX_CMD kill-session -t peer 2>/dev/null
    $TMUX_CMD new-session -d -s peer -x 80 -y 25 -e TERM=xterm-256color \
        "dialog --menu 'Pick one' 15 40 6 1 One 2 Two 3 Three 4 Four 5 Five 6 Six; echo ended; sleep 30"
    sleep 1
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else print v[int((NR + 1) / 2)] }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0) print "n/a"; else printf "%.2f", a / b }'; }

# The floor: a program that sleeps in a blocking read and stamps each byte (the delivery time of
# tmux itself, which every figure below includes).
BASE_LOG="$WORK/base.log"
if command -v python3 >/dev/null 2>&1; then
    cat > "$WORK/base.py" <<'PY'
import os, sys, termios, time, tty
tty.setraw(0)
with open(sys.argv[1], "a") as log:
    while True:
        data = os.read(0, 64)
        log.write("%d %s\n" % (time.time_ns() // 1000, data.hex()))
        log.flush()
        os.write(1, b"\r%d bytes   " % len(data))
PY
    $TMUX_CMD new-session -d -s base -x 80 -y 25 "python3 $WORK/base.py $BASE_LOG"
fi

$TMUX_CMD new-session -d -s ours -x 80 -y 25 -e TERM=xterm-256color "$POLLER $LOG; sleep 30" || {
    echo "idle: cannot start tmux; skipped"; exit 0; }
start_dialog
sleep 1

# 1. Processor time over 10 idle seconds, both at once.
ours_pid=$(pane_pid ours)
peer_pid=$(pgrep -P "$(pane_pid peer)" dialog 2>/dev/null | head -n 1)
[ -n "$peer_pid" ] || peer_pid=$(pane_pid peer)
ours_cpu0=$(cpu_ns "$ours_pid"); peer_cpu0=$(cpu_ns "$peer_pid")
sleep 10
ours_cpu=$(( $(cpu_ns "$ours_pid") - ours_cpu0 )); peer_cpu=$(( $(cpu_ns "$peer_pid") - peer_cpu0 ))
echo "idle CPU over 10 s:   ours $(awk -v n="$ours_cpu" 'BEGIN{printf "%.3f", n/1e6}') ms," \
     "dialog $(awk -v n="$peer_cpu" 'BEGIN{printf "%.3f", n/1e6}') ms, ratio $(ratio "$ours_cpu" "$peer_cpu")"

# 2. Key latency.
: > "$WORK/in"; : > "$WORK/pane"
i=0
while [ $i -lt $TRIALS ]; do
    # shellcheck disable=SC2046 # two numbers, split on purpose
    set -- $(our_key x)
    echo "$1" >> "$WORK/in"; echo "$2" >> "$WORK/pane"
    sleep 0.1
    i=$((i + 1))
done
ours_in=$(median < "$WORK/in"); ours_pane=$(median < "$WORK/pane")
: > "$WORK/peer"
i=0
while [ $i -lt $TRIALS ]; do
    key=Down; [ $((i % 2)) -eq 1 ] && key=Up
    hash=$(pane_hash peer); sent=$(now_us)
    $TMUX_CMD send-keys -t peer $key
    echo $(( $(wait_change peer "$hash") - sent )) >> "$WORK/peer"
    sleep 0.1
    i=$((i + 1))
done
peer_pane=$(median < "$WORK/peer")
base_in=n/a
if $TMUX_CMD has-session -t base 2>/dev/null; then
    : > "$WORK/base"
    i=0
    while [ $i -lt $TRIALS ]; do
        # shellcheck disable=SC2046 # two numbers, split on purpose
        set -- $(logged_key base x "$BASE_LOG")
        echo "$1" >> "$WORK/base"
        sleep 0.1
        i=$((i + 1))
    done
    base_in=$(median < "$WORK/base")
fi
echo "key delivery floor (blocking read, µs): $base_in; ours seen beyond it:" \
     "$(awk -v a="$ours_in" -v b="$base_in" 'BEGIN { if (b == "n/a") print "n/a"; else print a - b }')"
echo "key latency (median of $TRIALS, µs): ours seen $ours_in, ours on screen $ours_pane," \
     "dialog on screen $peer_pane, ratio on screen $(ratio "$ours_pane" "$peer_pane")"

# 3. Esc latency: ours sees the key; dialog ends.
: > "$WORK/in"; : > "$WORK/pane"
i=0
while [ $i -lt 5 ]; do
    # shellcheck disable=SC2046 # two numbers, split on purpose
    set -- $(our_key Escape)
    echo "$1" >> "$WORK/in"; echo "$2" >> "$WORK/pane"
    sleep 0.1
    i=$((i + 1))
done
ours_esc=$(median < "$WORK/in"); ours_esc_pane=$(median < "$WORK/pane")
: > "$WORK/peer"
i=0
while [ $i -lt 5 ]; do
    start_dialog
    hash=$(pane_hash peer); sent=$(now_us)
    $TMUX_CMD send-keys -t peer Escape
    echo $(( $(wait_change peer "$hash") - sent )) >> "$WORK/peer"
    i=$((i + 1))
done
peer_esc=$(median < "$WORK/peer")
echo "Esc latency (median, µs): ours seen $ours_esc, ours on screen $ours_esc_pane," \
     "dialog on screen $peer_esc, ratio on screen $(ratio "$ours_esc_pane" "$peer_esc")"
echo "goals: idle CPU not measurable; key seen within 2000 µs of the floor; Esc seen within 50000 µs"

$TMUX_CMD send-keys -t ours q
exit 0
