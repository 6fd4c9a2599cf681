#!/bin/bash
# The file selector through tavrun in a real terminal (tmux, 80 x 25): a menu item with {*.TXT}
# opens TAVREN.OV4, type-ahead and Enter pick a file whose host path the item's program gets, F1
# shows the help in the viewer, Esc backs out without running the item, and a walk into a
# subdirectory and back with ..\ picks there.
#   bash tests/e2e/selector_test.sh BIN_DIR SOURCE_DIR
set -u

bin=$(cd "$1" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" selector
on_failure() {
    if [ -s "$WORK/rc" ]; then echo "tavrun ended: $(cat "$WORK/rc"); $(cat "$WORK/err" 2>/dev/null)"; fi
}
root_menu() { expect "it to Dos" "root menu ($1)"; }
selector() { expect " Tavren File Selector " "the selector's list ($1)"; }

# Drive D: is the work folder: D:\BIN\ECHO.EXE, the menus in D:\MENUS, the files in D:\DOCS.
mkdir -p "$WORK/BIN" "$WORK/MENUS" "$WORK/DOCS/SUB"
ln -s "$(type -P echo)" "$WORK/BIN/ECHO"
touch "$WORK/DOCS/alpha.txt" "$WORK/DOCS/beta.txt" "$WORK/DOCS/Long Letter.txt" "$WORK/DOCS/notes.md" \
    "$WORK/DOCS/SUB/inner.txt"
# D:\BIG holds more files than the list can hold (as /usr/bin does), and two subdirectories.
mkdir -p "$WORK/BIG/AAA" "$WORK/BIG/ZZZ"
(cd "$WORK/BIG" && for i in $(seq 1000 2312); do : >"prog$i"; done && : >"zeta tool")
printf '%s\r\n' "Selector Test" \
    'Pick a text|D:\DOCS|D:\BIN\ECHO|picked: {*.TXT}' \
    'Pick in a big folder|D:\BIG|D:\BIN\ECHO|picked: {*.*}' > "$WORK/MENUS/TAVREN.TMU"

tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
    "env TERM=xterm-256color '$bin/tavrun' --pace=off --drive 'D=$WORK' --menus '$WORK/MENUS' 2>'$WORK/err'; \
     echo \"rc=\$?\" > '$WORK/rc'; stty -a > '$WORK/stty'; sleep 60"

root_menu "start"

# The shell starts anew after each program and throws away keys typed before its prompt shows, so
# every key for the prompt waits for the prompt.

# Type-ahead and Enter: the program gets the host path of the file behind the alias.
keys F1
selector "first pick"
expect "longle~1.txt" "the alias of the long name"
if screen | grep -qF "notes.md"; then fail "the mask *.TXT listed notes.md"; fi
expect " alpha.txt " "the host name of the file under the bar, in the bottom frame line"
keys l o
expect "╘ LO ═" "the search text in the bottom frame line"
expect " Long Letter.txt " "the host name behind the alias under the bar"
keys Enter
expect "Press any Key to continue" "the program ran"
expect "picked: $WORK/DOCS/Long Letter.txt" "the host path of the picked file"
keys x
root_menu "after the first pick"

# Help through the viewer and back to the list; then Esc: nothing runs, the menu is back.
keys F1
selector "Esc"
keys F1
expect "File selector" "the selector's help in the viewer"
keys Escape
wait_gone "File selector" || fail "the help stayed after Esc"
selector "back from the help"
keys Escape
wait_gone " Tavren File Selector " || fail "the list stayed after Esc"
root_menu "after Esc"
sleep 0.3
if screen | grep -qF "Press any Key to continue"; then fail "Esc in the selector ran the program"; fi
if [ -e "$WORK/DOCS/PICKFILE.OP" ]; then fail "PICKFILE.OP left behind"; fi

# Into SUB (type-ahead goes round from the bar to SUB\), back with ..\, and a pick there.
keys F1
selector "walk"
keys s
keys Enter
expect "inner.txt" "the subdirectory's list"
if screen | grep -qF "alpha.txt"; then fail "the parent's files in the subdirectory's list"; fi
keys Home Enter
expect "alpha.txt" "back in the parent with ..\\"
keys b Enter
expect "picked: $WORK/DOCS/beta.txt" "a pick after the walk"
expect "Press any Key to continue" "the prompt after the walk"
keys x
root_menu "after the walk"

keys F1
selector "pick in the subdirectory"
keys s Enter
expect "inner.txt" "the subdirectory again"
keys Enter
expect "picked: $WORK/DOCS/SUB/inner.txt" "a file picked in the subdirectory"
expect "Press any Key to continue" "the prompt after the pick in the subdirectory"
keys x
root_menu "after the pick in the subdirectory"

# A big folder: the directories are all there, the frame says the list is cut, and a name past
# the cut is found by typing it.
keys F2
selector "big folder"
expect "..\\" "the parent directory in a big folder"
expect "AAA\\" "a subdirectory in a big folder"
expect "ZZZ\\" "the last subdirectory in a big folder"
expect "first 497 of 1,314" "the note that the list is cut"
if screen | grep -qF "prog2300"; then fail "a file past the cut is in the list"; fi
typed "prog2300"
expect "prog2300" "the file past the cut, found by type-ahead"
expect "╘ PROG2300 ═" "the search text after the look-up"
expect " 1,001-1,314 of 1,314 " "the note of the part shown"
keys Home
typed "zet"
expect " zeta tool " "the host name of the alias found"
keys Enter
expect "picked: $WORK/BIG/zeta tool" "the host path of a file found past the cut"
expect "Press any Key to continue" "the prompt after the big folder"
keys x
root_menu "after the big folder"

# Esc in the root menu ends tavrun with exit code 0; the terminal is cooked again.
keys Escape
for _ in $(seq 1 100); do [ -s "$WORK/stty" ] && break; sleep 0.05; done
if [ "$(cat "$WORK/rc" 2>/dev/null)" != "rc=0" ]; then fail "tavrun exit code: $(cat "$WORK/rc" 2>/dev/null)"; fi
if ! grep -qE '(^| )icanon( |$)' "$WORK/stty" || ! grep -qE '(^| )echo( |$)' "$WORK/stty"; then
    fail "terminal not sane after tavrun: $(tr '\n' ' ' < "$WORK/stty" 2>/dev/null)"
fi

finish "selector e2e"
