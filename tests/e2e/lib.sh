# shellcheck shell=bash
# What the end-to-end tests share: a tmux server of the test's own (one session, $SESSION, that
# the test opens at 80 x 25), a work folder removed at the end, the screen as text, keys, waits
# and failures.
#   . "$(dirname "$0")/lib.sh" NAME
# Sets SOCKET, SESSION and WORK. A test may define on_failure to show more when a check fails.

if ! command -v tmux >/dev/null 2>&1; then
    echo "skipped: tmux is not installed"
    exit 0
fi

# The programs write UTF-8 whatever the locale the tests run in (a test of another sets its own).
export LC_ALL=C.UTF-8
SOCKET="tav-$1-$$"
SESSION=t
WORK=$(mktemp -d "/tmp/tav-$1-e2e.XXXXXX")
failures=0

e2e_cleanup() {
    tmux -L "$SOCKET" kill-server >/dev/null 2>&1
    rm -rf "$WORK"
}
trap e2e_cleanup EXIT

# The tests' tmux: keys pass at once, and no status row, so that the pane is the whole 80 x 25.
printf 'set -s escape-time 0\nset -g status off\n' >"$WORK/tmux.conf"

# A tmux server of its own for each run: a new session at once on a server just told to go may
# find it still going, and the run never starts. fresh_session runs COMMAND in it at 80 x 25 with
# $WORK/tmux.conf.
e2e_name=$1
e2e_runs=0
new_server() {
    tmux -L "$SOCKET" kill-server >/dev/null 2>&1
    e2e_runs=$((e2e_runs + 1))
    SOCKET="tav-$e2e_name-$$-$e2e_runs"
}
fresh_session() {  # command
    new_server
    tmux -L "$SOCKET" -f "$WORK/tmux.conf" new-session -d -s "$SESSION" -x 80 -y 25 "$1"
}
stop() { tmux -L "$SOCKET" kill-server >/dev/null 2>&1; }

# The pane as text, one line per row.
screen() { tmux -L "$SOCKET" capture-pane -p -t "$SESSION" 2>/dev/null; }
keys() { tmux -L "$SOCKET" send-keys -t "$SESSION" "$@"; }
typed() { tmux -L "$SOCKET" send-keys -t "$SESSION" -l -- "$1"; }

fail() {
    echo "FAIL: $*"
    echo "--- screen:"
    screen
    if declare -F on_failure >/dev/null; then on_failure; fi
    echo "---"
    failures=$((failures + 1))
}

wait_for() {  # text [seconds]: until the screen shows the text (a fixed string)
    local deadline=$((SECONDS + ${2:-10}))
    while ((SECONDS < deadline)); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    return 1
}

wait_gone() {  # text [seconds]
    local deadline=$((SECONDS + ${2:-10}))
    while ((SECONDS < deadline)); do
        screen | grep -qF -- "$1" || return 0
        sleep 0.05
    done
    return 1
}

wait_file() {  # path [seconds]: until the file is there and not empty
    local deadline=$((SECONDS + ${2:-10}))
    while ((SECONDS < deadline)); do
        [[ -s "$1" ]] && return 0
        sleep 0.05
    done
    return 1
}

expect() { wait_for "$1" || fail "expected '$1' ($2)"; }

# Keys as a program's trace shows them (TAVPC trace=, tavrun --trace): the BIOS key words in order.
trace_keys() { sed -n 's/.*input: key \([0-9A-F]*\).*/\1/p' "$1" 2>/dev/null; }
wait_keys() {  # trace n [seconds]: until the trace holds n keys
    local deadline=$((SECONDS + ${3:-10}))
    while ((SECONDS < deadline)); do
        (($(trace_keys "$1" | wc -l) >= $2)) && return 0
        sleep 0.02
    done
    return 1
}
# The trace against the keys typed: the names of two arrays, their key words and their names.
check_keys() {  # trace label words names
    local -n want=$3 said=$4
    local got i
    mapfile -t got < <(trace_keys "$1")
    for i in "${!want[@]}"; do
        [[ "${got[$i]:-none}" == "${want[$i]}" ]] || fail "$2: ${said[$i]} gave ${got[$i]:-nothing}, not ${want[$i]}"
    done
    ((${#got[@]} == ${#want[@]})) || fail "$2: ${#got[@]} keys for ${#want[@]} typed"
}

finish() {  # what passed
    if ((failures != 0)); then
        echo "$failures failure(s)"
        exit 1
    fi
    echo "$1: all passed"
}

# tavrun in the test's session (a fresh one each time) on the menu folder $MENUS, with the build's
# programs in $BIN_DIR, until the root menu shows. The first argument comes in front of tavrun on
# its command line (variables to export, another user, a namespace: "" for none); the others are
# options of tavrun. tavrun's exit goes to $WORK/rc, its standard error to $WORK/err.
tavrun_start() {
    local before=$1
    shift
    tmux -L "$SOCKET" kill-session -t "$SESSION" >/dev/null 2>&1
    rm -f "$WORK/rc"
    tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
        "export TERM=xterm-256color; $before '$BIN_DIR/tavrun' --pace=off --menus '$MENUS' $* 2>'$WORK/err'; echo \"rc=\$?\" >'$WORK/rc'; sleep 120"
    tmux -L "$SOCKET" set -s escape-time 0
    wait_for "it to Dos" || fail "the root menu did not appear ($before $*)"
}

appears() {  # path [seconds]: until it is there, empty or not
    local deadline=$((SECONDS + ${2:-10}))
    while ((SECONDS < deadline)); do
        [[ -e "$1" ]] && return 0
        sleep 0.05
    done
    return 1
}

# Esc out of the root menu: tavrun ends as normal, never with a run-time error.
tavrun_leave() {
    keys Escape
    appears "$WORK/rc"
    [[ "$(cat "$WORK/rc" 2>/dev/null)" == "rc=0" ]] || fail "tavrun ended with: $(cat "$WORK/rc" 2>/dev/null) $(cat "$WORK/err")"
}
