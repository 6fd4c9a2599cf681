#!/bin/bash
# The menus through tavrun in a real terminal (tmux, 80 x 25): programs run and leave their output
# under the continue prompt, the "*" shell, a "?" item, an item in another directory, a missing
# command, and Esc ending tavrun with exit code 0 and a sane terminal.
#   bash tests/e2e/launch_test.sh BIN_DIR SOURCE_DIR
set -u

bin=$(cd "$1" && pwd)
socket=tav-launch-$$
work=$(mktemp -d /tmp/tav-launch-e2e.XXXXXX)
failures=0

cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    if [ "$failures" -eq 0 ]; then
        echo "---- screen ----"
        screen
        echo "----------------"
        if [ -s "$work/rc" ]; then echo "tavrun ended: $(cat "$work/rc"); $(cat "$work/err" 2>/dev/null)"; fi
    fi
    failures=$((failures + 1))
}
screen() { tmux -L "$socket" capture-pane -p -t t 2>/dev/null; }
keys() { tmux -L "$socket" send-keys -t t "$@"; }
# Waits until the screen shows the text (fixed string), up to 10 seconds.
wait_for() {
    for _ in $(seq 1 200); do
        if screen | grep -qF -- "$1"; then return 0; fi
        sleep 0.05
    done
    return 1
}
expect() { wait_for "$1" || fail "expected '$1' ($2)"; }
root_menu() { expect "it to Dos" "root menu ($1)"; }  # the exit entry reads "eXit to Dos"

# Drive D: is the work folder; host programs as D:\BIN\NAME.EXE.
mkdir -p "$work/BIN" "$work/MENUS" "$work/OTHER"
for p in echo ls pwd sh; do ln -s "$(type -P $p)" "$work/BIN/$(echo $p | tr '[:lower:]' '[:upper:]')"; done
touch "$work/OTHER/alpha.txt" "$work/OTHER/beta.txt"
# A batch file that wrecks the terminal's modes and is killed half-way.
printf '%s\n' 'stty raw -echo' "printf '\\033[?25l\\033[?1000h'" 'echo wrecking' 'kill -9 $$' > "$work/OTHER/CRASH.BAT"
printf '%s\r\n' "Launch Test" \
    'Echo||D:\BIN\ECHO|hello-from-echo' \
    'Shell|D:\OTHER|D:\BIN\SH|*' \
    'List|D:\OTHER|D:\BIN\LS|?' \
    'Where|D:\OTHER|D:\BIN\PWD|' \
    'Missing||NOSUCH|' \
    'Crash|D:\OTHER|CRASH|' \
    'Crash direct|D:\OTHER|CRASH|||Y' > "$work/MENUS/TAVREN.TMU"

tmux -L "$socket" -f /dev/null new-session -d -s t -x 80 -y 25 \
    "env TERM=xterm-256color PS1='tav-sh> ' '$bin/tavrun' --pace=off --drive 'D=$work' --menus '$work/MENUS' 2>'$work/err'; \
     echo \"rc=\$?\" > '$work/rc'; stty -a > '$work/stty'; sleep 60"

root_menu "start"

# A program's output stays on screen under the prompt; a key brings the menus back.
keys F1
expect "Press any Key to continue" "prompt after echo"
expect "hello-from-echo" "echo output under the prompt"
keys x
root_menu "after echo"

# The "*" shell: banner, a command, exit.
keys F2
expect "Enter 'exit' to return to Tavren." "shell banner"
expect "tav-sh>" "the shell's prompt"
# shellcheck disable=SC2016 # the shell in the pane expands it, not this one
keys 'echo marker-$((6*7))' Enter
expect "marker-42" "the shell ran a command"
keys exit Enter
expect "Press any Key to continue" "prompt after the shell"
keys x
root_menu "after the shell"

# "?": the parameter string is typed; ls runs in the item's directory.
keys F3
expect "Enter parameter string - " "parameter prompt"
keys -- "-1 beta.txt" Enter
expect "Press any Key to continue" "prompt after ls"
expect "beta.txt" "ls output"
if screen | grep -qF "alpha.txt"; then fail "ls got the typed parameters"; fi
keys x
root_menu "after ls"

# The item's directory is the program's working directory.
keys F4
expect "$work/OTHER" "pwd in the item's directory"
expect "Press any Key to continue" "prompt after pwd"
keys x
root_menu "after pwd"

# A missing command: the message box, Esc, the menu again.
keys F5
expect "Unable to find command 'NOSUCH'! Press ESC." "message box"
keys Escape
sleep 0.2
if screen | grep -qF "Unable to find command"; then
    wait_for "it to Dos"
    sleep 0.3
    screen | grep -qF "Unable to find command" && fail "message box stayed after Esc"
fi
root_menu "after the message box"

# A program killed by a signal: said under the prompt, on the pass-through and with the real
# terminal handed over (whose modes it changed); the menus work afterwards.
keys F6
expect "ended on signal 9" "killed program reported (pass-through)"
expect "Press any Key to continue" "prompt after the killed program"
keys x
root_menu "after the killed program"
keys F7
expect "ended on signal 9" "killed program reported (direct)"
expect "Press any Key to continue" "prompt after the killed direct program"
keys x
root_menu "after the killed direct program"
keys Down
sleep 0.2
keys Up
root_menu "keys still work"

# Esc in the root menu ends tavrun with exit code 0; the terminal is cooked again.
keys Escape
for _ in $(seq 1 100); do [ -s "$work/stty" ] && break; sleep 0.05; done
if [ "$(cat "$work/rc" 2>/dev/null)" != "rc=0" ]; then fail "tavrun exit code: $(cat "$work/rc" 2>/dev/null)"; fi
if ! grep -qE '(^| )icanon( |$)' "$work/stty" || ! grep -qE '(^| )echo( |$)' "$work/stty" ||
    ! grep -qE '(^| )icrnl( |$)' "$work/stty"; then
    fail "terminal not sane after tavrun: $(tr '\n' ' ' <"$work/stty" 2>/dev/null)"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "launch e2e: all passed"
