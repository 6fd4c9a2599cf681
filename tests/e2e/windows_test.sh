#!/usr/bin/env bash
# Runs the window demo in an 80 x 25 tmux pane, reads the pane back at each step and checks that
# frames, titles and shadows are where the window stack puts them, and that the terminal is sane
# after the program ends.
#
#   bash windows_test.sh BIN_DIR SOURCE_DIR
set -u

BIN_DIR=${1:?usage: windows_test.sh BIN_DIR SOURCE_DIR}
PROGRAM="$BIN_DIR/../test-programs/windemo"
export LC_ALL=C.UTF-8

if ! command -v tmux >/dev/null 2>&1; then
    echo "windows_test: skipped (tmux is not installed)"
    exit 0
fi
if [ ! -x "$PROGRAM" ]; then
    echo "windows_test: FAIL: $PROGRAM is missing (build the test programs first)"
    exit 1
fi

SOCKET="tav-windows-$$"
TMUX_CMD=(tmux -L "$SOCKET" -f /dev/null)
cleanup() { "${TMUX_CMD[@]}" kill-server >/dev/null 2>&1 || true; }
trap cleanup EXIT

FAILURES=0
fail() {
    echo "windows_test: FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

capture() { "${TMUX_CMD[@]}" capture-pane -p -t tav:0 2>/dev/null; }

# Row r (1-based) of the last capture.
row() { sed -n "${1}p" <<<"$SCREEN"; }

# Text of `length` characters at column c, row r (1-based), in the last capture.
text_at() {
    local line
    line=$(row "$2")
    printf '%s' "${line:$(($1 - 1)):$3}"
}

expect_at() {  # column row text what
    local got
    got=$(text_at "$1" "$2" "${#3}")
    if [ "$got" != "$3" ]; then
        fail "$4: expected '$3' at column $1, row $2, found '$got'"
    fi
}

# Waits until the pane shows `pattern` (a grep -E pattern), up to 10 seconds.
wait_for() {
    for _ in $(seq 1 100); do
        SCREEN=$(capture)
        if grep -qE -- "$1" <<<"$SCREEN"; then return 0; fi
        sleep 0.1
    done
    fail "timed out waiting for '$1'; the pane shows:"
    printf '%s\n' "$SCREEN"
    return 1
}

"${TMUX_CMD[@]}" new-session -d -s tav -x 80 -y 25 \
    "env -u TAVPC_FD TERM=xterm-256color TAVPC=pace=off PS1='e2e\$ ' bash --norc --noprofile" ||
    { echo "windows_test: FAIL: cannot start tmux"; exit 1; }
"${TMUX_CMD[@]}" set-option -t tav status off >/dev/null
wait_for 'e2e\$' || exit 1

"${TMUX_CMD[@]}" send-keys -t tav:0 "'$PROGRAM'; echo \"demo ended \$?\"" Enter

# Three windows open.
wait_for 'Press a key' || exit 1
SCREEN=$(capture)
# Alpha: double frame at rows 3-12, columns 5-34, title centred, shadow on the right.
expect_at 5 3 "╔══════════" "alpha top-left corner and edge"
expect_at 16 3 " Alpha " "alpha title (centred)"
expect_at 34 3 "╗" "alpha top-right corner"
expect_at 5 7 "║" "alpha left edge"
expect_at 6 4 "alpha inside" "alpha text"
expect_at 5 12 "╚" "alpha bottom-left corner"
expect_at 34 12 "╝" "alpha bottom-right corner"
expect_at 34 8 "║  ." "alpha right edge, two shadow columns, then the backdrop"
expect_at 5 13 "..  " "alpha bottom shadow starts two columns in"
expect_at 35 13 "  ." "alpha bottom shadow ends under the side shadow"
expect_at 35 3 ".." "alpha shadow leaves the top row alone"
# Beta: single frame at rows 6-13, columns 45-74, shadow on the left.
expect_at 42 8 ".  │" "beta left shadow"
expect_at 45 6 "┌─ Beta ─" "beta title at position 1"
expect_at 74 6 "┐" "beta top-right corner"
expect_at 46 7 "beta inside" "beta text"
expect_at 45 13 "└─ Beta low ─" "beta title at position 4"
expect_at 42 14 ".  " "beta bottom shadow starts at its side shadow"
expect_at 72 14 " .." "beta bottom shadow ends two columns short"
# Gamma: single sides, double top and bottom, rows 15-21, columns 20-59, title at position 3.
expect_at 20 15 "╒═" "gamma top-left corner"
expect_at 51 15 " Gamma ═╕" "gamma title at position 3, edge and corner after it"
expect_at 20 18 "│" "gamma left edge"
expect_at 59 18 "│  ." "gamma right edge and shadow"
expect_at 21 16 "Press a key" "gamma text"
expect_at 20 21 "╘══" "gamma bottom-left corner"
expect_at 22 22 "                                        ." "gamma bottom shadow"

"${TMUX_CMD[@]}" send-keys -t tav:0 x
wait_for 'C removed' || exit 1
SCREEN=$(capture)
for r in $(seq 15 22); do
    expect_at 1 "$r" "................................................................................" \
        "row $r back to the backdrop after removing gamma"
done
expect_at 46 8 "C removed" "text goes on in beta where its cursor was"
expect_at 45 6 "┌─ Beta ─" "beta still shown"

"${TMUX_CMD[@]}" send-keys -t tav:0 x
# The typed command holds the words too; only the printed line has the number.
wait_for '^demo ended [0-9]+' || exit 1
SCREEN=$(capture)
if ! grep -q 'demo ended 0' <<<"$SCREEN"; then
    fail "the demo did not end with exit code 0"
    printf '%s\n' "$SCREEN"
fi

# The shell gets a sane terminal back: canonical input with echo.
"${TMUX_CMD[@]}" send-keys -t tav:0 "stty -a | tr ' ;' '\\n\\n' | grep -E '^-?(icanon|echo)\$' | tr '\\n' ' '; echo '<stty'" Enter
wait_for '<stty$' || exit 1
SCREEN=$(capture)
STTY=$(grep -E '<stty$' <<<"$SCREEN" | tail -n 1)
case "$STTY" in
    *-icanon* | *-echo\ *) fail "terminal left raw after the demo: $STTY" ;;
    *icanon*echo*) ;;
    *) fail "could not read the terminal mode: $STTY" ;;
esac
# Typed text must echo.
"${TMUX_CMD[@]}" send-keys -t tav:0 "echo echo-check-ok" Enter
wait_for '^echo-check-ok' || true

if [ "$FAILURES" -ne 0 ]; then
    echo "windows_test: $FAILURES check(s) failed"
    exit 1
fi
echo "windows_test: ok"
