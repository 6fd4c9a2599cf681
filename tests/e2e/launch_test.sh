#!/bin/bash
# The menus through tavrun in a real terminal (tmux, 80 x 25): programs run and leave their output
# under the continue prompt, the "*" shell, a "?" item, an item in another directory, a missing
# command, and Esc ending tavrun with exit code 0 and a sane terminal.
#   bash tests/e2e/launch_test.sh BIN_DIR SOURCE_DIR
set -u

bin=$(cd "$1" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" launch
on_failure() {
    if [ -s "$WORK/rc" ]; then echo "tavrun ended: $(cat "$WORK/rc"); $(cat "$WORK/err" 2>/dev/null)"; fi
}
root_menu() { expect "it to Dos" "root menu ($1)"; }  # the exit entry reads "eXit to Dos"

# Drive D: is the work folder; host programs as D:\BIN\NAME.EXE.
mkdir -p "$WORK/BIN" "$WORK/MENUS" "$WORK/OTHER"
for p in echo ls pwd sh; do ln -s "$(type -P $p)" "$WORK/BIN/$(echo $p | tr '[:lower:]' '[:upper:]')"; done
touch "$WORK/OTHER/alpha.txt" "$WORK/OTHER/beta.txt"
# A batch file that wrecks the terminal's modes and is killed half-way.
printf '%s\n' 'stty raw -echo' "printf '\\033[?25l\\033[?1000h'" 'echo wrecking' 'kill -9 $$' > "$WORK/OTHER/CRASH.BAT"
printf '%s\r\n' "Launch Test" \
    'Echo||D:\BIN\ECHO|hello-from-echo' \
    'Shell|D:\OTHER|D:\BIN\SH|*' \
    'List|D:\OTHER|D:\BIN\LS|?' \
    'Where|D:\OTHER|D:\BIN\PWD|' \
    'Missing||NOSUCH|' \
    'Crash|D:\OTHER|CRASH|' \
    'Crash direct|D:\OTHER|CRASH|||Y' > "$WORK/MENUS/TAVREN.TMU"

tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
    "env TERM=xterm-256color PS1='tav-sh> ' '$bin/tavrun' --pace=off --drive 'D=$WORK' --menus '$WORK/MENUS' 2>'$WORK/err'; \
     echo \"rc=\$?\" > '$WORK/rc'; stty -a > '$WORK/stty'; sleep 60"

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
expect "$WORK/OTHER" "pwd in the item's directory"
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
for _ in $(seq 1 100); do [ -s "$WORK/stty" ] && break; sleep 0.05; done
if [ "$(cat "$WORK/rc" 2>/dev/null)" != "rc=0" ]; then fail "tavrun exit code: $(cat "$WORK/rc" 2>/dev/null)"; fi
if ! grep -qE '(^| )icanon( |$)' "$WORK/stty" || ! grep -qE '(^| )echo( |$)' "$WORK/stty" ||
    ! grep -qE '(^| )icrnl( |$)' "$WORK/stty"; then
    fail "terminal not sane after tavrun: $(tr '\n' ' ' <"$WORK/stty" 2>/dev/null)"
fi

finish "launch e2e"
