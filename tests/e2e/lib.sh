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

finish() {  # what passed
    if ((failures != 0)); then
        echo "$failures failure(s)"
        exit 1
    fi
    echo "$1: all passed"
}
