#!/usr/bin/env bash
# The help viewer in a real terminal (tmux, 80 x 25): "?" in the menus shows the shell's help,
# PgDn and PgUp page, Esc gives back the menu exactly as it was; a help file that cannot be read
# leaves the menu as it was; a pipe or a file given to the viewer is paged on the whole screen
# (UTF-8, growth, keys, sideways, search); a file it cannot show is one line, also from a process
# group in the background; the format utility runs the program put at \FORMAT.COM inside its window, takes
# keys, and the menus come back as they were; the installed utilities menu shows the help and
# builds menus.
#   bash viewer_test.sh BIN_DIR SOURCE_DIR
set -u
BIN_DIR=$(cd "$1" && pwd)
SOURCE_DIR=$(cd "$2" && pwd)

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" viewer
# With attributes: the menus must come back in their colours too (as a user sees them: tmux's
# record of a blank's foreground depends on how the blank was written).
LOOKS="$BIN_DIR/../test-programs/screen_looks"
screen_e() { tmux -L "$SOCKET" capture-pane -e -p -t "$SESSION" 2>/dev/null | "$LOOKS"; }
start() {  # command
    rm -f "$WORK/rc"
    fresh_session "cd '$WORK' && export TERM=xterm-256color; $1; echo \"rc=\$?\" >'$WORK/rc'; sleep 120"
}
ended_with() { wait_file "$WORK/rc" && [[ "$(cat "$WORK/rc")" == "rc=$1" ]]; }
wait_screen() {  # is|not SCREEN: until the screen with its colours is (or is not) that one
    local deadline=$((SECONDS + 10))
    while ((SECONDS < deadline)); do
        if [[ "$(screen_e)" == "$2" ]]; then [ "$1" = is ] && return 0; elif [ "$1" = not ]; then return 0; fi
        sleep 0.05
    done
    return 1
}

printf 'set -s escape-time 0\nset -g status off\n' >"$WORK/tmux.conf"
mkdir -p "$WORK/C/MENUS"
printf '%s\r\n' "Main menu" "Notes||NOTES|" "Format a disk||Tavute|Format" >"$WORK/C/MENUS/TAVREN.TMU"
cp "$SOURCE_DIR/install/TAVREN1.HLP" "$WORK/C/MENUS/"
TAVRUN="'$BIN_DIR/tavrun' --pace=off --drive 'C=$WORK/C' --menus '$WORK/C/MENUS'"

# 1. "?" in the menus: the shell's help over the menu, paged, then the menu exactly as before.
start "$TAVRUN"
if wait_for "eXit to Dos"; then
    sleep 0.3
    before=$(screen_e)
    keys '?'
    if wait_for "Tavren Menus - Help" && wait_for "Esc - Quit"; then
        screen | grep -qF "Pg Dn" || fail "no Pg Dn on the first page of the help"
        keys PageDown
        wait_for "Choosing an item" || fail "PgDn did not show the second page"
        wait_for "Pg Up" || fail "no Pg Up on the second page"
        keys PageUp
        wait_gone "Choosing an item" || fail "PgUp did not go back"
        keys Escape
        if wait_gone "Esc - Quit"; then
            sleep 0.3
            [[ "$(screen_e)" == "$before" ]] || fail "the menu is not as it was before the help"
            keys Escape
            ended_with 0 || fail "the menus did not end with 0"
        else
            fail "Esc did not leave the help"
        fi
    else
        fail "? did not show the help"
    fi
else
    fail "the menus did not start"
fi
stop

# 2. A pipe into the viewer is paged on the whole screen, with keys from the terminal: the first
# lines show while the rest has not come yet; q quits with exit code 0 and the screen is the
# shell's again.
start "(seq 1 60 | sed 's/^/row /'; sleep 1.5; echo 'the late line') | '$BIN_DIR/TAVREN.OV3'"
if wait_for "row 24"; then
    screen | grep -qF "the late line" && fail "the late line before it came"
    [[ "$(screen | sed -n 25p)" == *"(standard input)"*"lines 1-24"* ]] || fail "status row: $(screen | sed -n 25p)"
    keys PageDown
    wait_for "row 48" || fail "PgDn in the pipe's text"
    [[ "$(screen | sed -n 1p)" == "row 25" ]] || fail "PgDn does not start with row 25"
    keys Down
    wait_for "row 49" || fail "Down in the pipe's text"
    keys End
    wait_for "the late line" || fail "End did not reach the late line"
    wait_for "lines 38-61/61  100%" || fail "the status row at the end: $(screen | sed -n 25p)"
    keys Home
    wait_for "lines 1-24/61" || fail "Home"
    [[ "$(screen | sed -n 1p)" == "row 1" ]] || fail "Home does not show row 1 first"
    keys q
    if wait_file "$WORK/rc"; then
        [[ "$(cat "$WORK/rc")" == "rc=0" ]] || fail "the viewer ended with $(cat "$WORK/rc")"
        wait_gone "(standard input)" || fail "the pager stayed after the end"
    else
        fail "q did not end the viewer"
    fi
else
    fail "the piped text was not shown"
fi
stop

# 2a. A file: UTF-8 shows as it is written, tabs stop at every eighth column, a long line scrolls
# sideways, "/" finds and highlights, n goes on, Esc quits; a missing file is one line.
{
    printf 'Caf\xc3\xa9 Men\xc3\xbc\tnext\n'
    printf '%0200d\n' 7
    for i in $(seq 1 80); do if [ "$i" = 40 ] || [ "$i" = 70 ]; then echo "a needle $i"; else echo "hay $i"; fi; done
} >"$WORK/notes.txt"
start "'$BIN_DIR/TAVREN.OV3' notes.txt; '$BIN_DIR/TAVREN.OV3' 'no such.txt'"
if wait_for "Café Menü       next"; then
    [[ "$(screen | sed -n 2p)" == "$(printf '%080d' 0)" ]] || fail "the long line's first 80 columns: $(screen | sed -n 2p)"
    keys Right
    wait_for "columns 41-120" || fail "Right did not scroll sideways"
    [[ "$(screen | sed -n 1p)" == "" ]] || fail "the short line at columns 41 on: '$(screen | sed -n 1p)'"
    keys Left
    wait_gone "columns 41-120" || fail "Left did not scroll back"
    typed "/needle"
    wait_for "/needle" || fail "the prompt of /"
    keys Enter
    wait_for "lines 42-65/82" || fail "the search did not bring the match up: $(screen | sed -n 25p)"
    [[ "$(screen | sed -n 1p)" == "a needle 40" ]] || fail "the match is not on the first row"
    # The match in its own colours (black on light grey), the rest of the row not.
    row1=$(tmux -L "$SOCKET" capture-pane -e -p -t "$SESSION" | sed -n 1p)
    [[ "$row1" =~ (47|48\;5\;248)mneedle ]] || fail "the match is not highlighted: $(cat -v <<<"$row1")"
    [[ "$row1" =~ (47|48\;5\;248)ma ]] && fail "more than the match is highlighted: $(cat -v <<<"$row1")"
    keys n
    wait_for "a needle 70" || fail "n did not find the next match"
    keys Escape
    wait_for "TAVREN.OV3: no such.txt: No such file or directory" || fail "no one-line message for a missing file"
    ended_with 2 || fail "a missing file ended with $(cat "$WORK/rc" 2>/dev/null)"
else
    fail "the file was not shown in UTF-8"
fi
stop

# 2b. What the viewer cannot show is told before it touches the terminal: started in a process
# group of its own (as timeout starts it from a script), a missing file is its one line and exit
# code, not a viewer stopped for the terminal; an empty name is an error, not the usage.
start "timeout 20 '$BIN_DIR/TAVREN.OV3' /nonexistent/file.txt"
wait_for "TAVREN.OV3: /nonexistent/file.txt: No such file or directory" || fail "no line for a missing file under timeout"
ended_with 3 || fail "a missing file under timeout ended with $(cat "$WORK/rc" 2>/dev/null)"
stop
start "'$BIN_DIR/TAVREN.OV3' ''"
wait_for "TAVREN.OV3: '': No such file or directory" || fail "no line for an empty name"
ended_with 2 || fail "an empty name ended with $(cat "$WORK/rc" 2>/dev/null)"
stop

# 2c. The shell's help file that cannot be read (a directory, a FIFO that nobody writes): "?"
# leaves the menu exactly as it was, and the menu goes on.
for kind in directory fifo; do
    rm -rf "$WORK/C/MENUS/TAVREN1.HLP"
    if [ $kind = directory ]; then mkdir "$WORK/C/MENUS/TAVREN1.HLP"; else mkfifo "$WORK/C/MENUS/TAVREN1.HLP"; fi
    start "$TAVRUN"
    if wait_for "eXit to Dos"; then
        sleep 0.3
        before=$(screen_e)
        # The keys after "?" reach the menu once the help has given up: the bar moves down and
        # back, and the screen is the one from before, to the last cell and colour.
        keys '?' Down
        wait_screen not "$before" || fail "the menu did not take a key after the help as a $kind"
        keys Up
        wait_screen is "$before" || fail "help as a $kind left the screen changed"
        screen | grep -qF "Runtime error" && fail "a run-time error over the menu ($kind)"
        keys Escape
        ended_with 0 || fail "the menus did not end with 0 after the help as a $kind"
    else
        fail "the menus did not start ($kind)"
    fi
    stop
done
rm -rf "$WORK/C/MENUS/TAVREN1.HLP"
cp "$SOURCE_DIR/install/TAVREN1.HLP" "$WORK/C/MENUS/"

# 3. The format utility: the program at \FORMAT.COM writes into the window and reads a key.
cat >"$WORK/C/FORMAT.COM" <<'SCRIPT'
#!/bin/sh
echo "Insert a new disk for drive $1"
printf 'and press ENTER when ready...'
read answer
echo "Formatting done ($answer)"
echo "$answer" > ANSWER.TXT
sleep 0.3
SCRIPT
chmod +x "$WORK/C/FORMAT.COM"
start "$TAVRUN"
if wait_for "eXit to Dos"; then
    sleep 0.3
    before=$(screen_e)
    keys F2
    if wait_for "Floppy Disk Format" && wait_for "Insert a new disk for drive A:"; then
        [[ "$(screen | sed -n 2p)" == "Insert a new disk for drive A:"* ]] || fail "the prompt is not below the title"
        keys "yes" Enter
        wait_for "Formatting done (yes)" || fail "the program did not get the keys"
        if wait_gone "Floppy Disk Format"; then
            sleep 0.3
            [[ "$(screen_e)" == "$before" ]] || fail "the menus did not come back as they were"
            [[ "$(cat "$WORK/C/MENUS/ANSWER.TXT" 2>/dev/null)" == "yes" ]] || fail "the program did not run in the current directory"
        else
            fail "the window stayed"
        fi
    else
        fail "the format window or its program's prompt did not show"
    fi
    keys Escape
    wait_file "$WORK/rc" || fail "the menus did not end"
else
    fail "the menus did not start"
fi
stop

# 4. The utilities menu as installed: its Help item shows the shell's help, and "Build menus for
# this machine" runs TAVGEN in the menu directory, which writes a main menu of what it finds.
cp "$SOURCE_DIR/install/\$TAVUTE.TMU" "$SOURCE_DIR/install/TAVGEN.TBL" "$WORK/C/MENUS/"
# TAVGEN searches the drives tavrun maps: two editors there, so that the main menu links to them.
mkdir -p "$WORK/C/BIN"
for editor in vim nano; do
    printf '#!/bin/sh\n' >"$WORK/C/BIN/$editor"
    chmod +x "$WORK/C/BIN/$editor"
done
start "$TAVRUN"
if wait_for "eXit to Dos"; then
    keys M-u
    if wait_for "Build menus for this PC" && wait_for "eXit to Main menu"; then
        keys F2
        wait_for "Tavren Menus - Help" || fail "the Help item did not show the help"
        keys Escape
        wait_for "eXit to Dos" || fail "no main menu after the help"
        keys M-u
        wait_for "eXit to Main menu" || fail "Alt+U a second time"
        keys F1
        if wait_for "Press any Key to continue" 30; then
            keys Space
            wait_gone "Press any Key to continue" || fail "the continue prompt stayed"
            wait_for "F1    ►Editors" || fail "the built main menu does not show the editors found"
            [[ -s "$WORK/C/MENUS/EDITORS.TMU" ]] || fail "no EDITORS.TMU in the menu directory"
        else
            fail "Build menus did not run TAVGEN"
        fi
    else
        fail "Alt+U did not open the utilities menu"
    fi
    keys Escape
    wait_file "$WORK/rc" || fail "the menus did not end"
else
    fail "the menus did not start"
fi
stop

finish viewer_test
