#!/usr/bin/env bash
# The mouse, end to end in a real terminal (tmux, 80 x 25), as a user starts the menus (tavrun)
# and with the shell started on its own: the same mouse reports and keys give the same screens,
# the same cursor and the same mouse on both ways. Movement moves the bar one entry per report
# (the first report after the start tells where the pointer is, not where it came from), the left
# button chooses and the right one goes back; in the item form a movement goes to the next or
# previous field with the cursor shown where typing goes, the right button leaves it; the right
# button closes the help. Through tavrun, in the file selector: a click moves the bar, a click on
# the bar picks, both buttons show the help, the right one goes back.
#   bash mouse_test.sh BIN_DIR SOURCE_DIR
set -u
BIN_DIR=$(cd "$1" && pwd)
SOURCE_DIR=$(cd "$2" && pwd)
export LC_ALL=C.UTF-8  # columns counted in characters

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" mouse

MENUS="$WORK/MENUS"
mkdir -p "$WORK/BIN" "$MENUS" "$WORK/DOCS"
ln -s "$(type -P echo)" "$WORK/BIN/ECHO"
touch "$WORK/DOCS/alpha.txt" "$WORK/DOCS/beta.txt" "$WORK/DOCS/gamma.txt"
printf '%s\r\n' "Mouse test" "Sub menu||TAVREN|SUB.TMU" "Echo|D:\\DOCS|D:\\BIN\\ECHO|hello" \
    'Pick a text|D:\DOCS|D:\BIN\ECHO|picked: {*.TXT}' >"$MENUS/TAVREN.TMU"
printf '%s\r\n' "Inner" "Deep||D:\\BIN\\ECHO|deep" >"$MENUS/SUB.TMU"
cp "$SOURCE_DIR"/install/*.HLP "$MENUS/"
cp "$MENUS/TAVREN.TMU" "$WORK/before"

TITLE_HELP="Enter the function description"
DIRECTORY_HELP="Enter the directory that contains"
start() {  # command
    rm -f "$WORK/rc"
    fresh_session "cd '$MENUS' && export TERM=xterm-256color TAVPC='D=$WORK;pace=off;speaker=off'; $1 2>'$WORK/err'; \
         echo \"rc=\$?\" >'$WORK/rc'; sleep 60"
}

# SGR mouse reports (1-based cells), as the terminal sends them for the real pointer.
move() { typed $'\e[<35;'"$1;$2M"; }
click() {  # button(0 left, 2 right) col row
    typed $'\e[<'"$1;$2;$3M"
    typed $'\e[<'"$1;$2;$3m"
}
both() {  # col row: the left button, then the right while it is held, then both let go
    typed $'\e[<0;'"$1;$2M"
    typed $'\e[<2;'"$1;$2M"
    typed $'\e[<2;'"$1;$2m"
    typed $'\e[<0;'"$1;$2m"
}
at() {  # row col (0-based): the screen from that cell to the end of its row
    local line
    line=$(screen | sed -n "$(($1 + 1))p")
    echo "${line:$2}"
}
cursor() { tmux -L "$SOCKET" display -p -t "$SESSION" '#{cursor_x},#{cursor_y},#{cursor_flag}'; }
bar_row() { screen | grep -n "►" | head -1 | cut -d: -f1; }
wait_bar() {  # row [what]
    local deadline=$((SECONDS + 10))
    while ((SECONDS < deadline)); do
        [[ "$(bar_row)" == "$1" ]] && return 0
        sleep 0.05
    done
    fail "the bar is on row $(bar_row), not $1 (${2:-})"
    return 1
}
# The state a user sees: the screen, the cursor (place and whether shown).
record() {  # step
    sleep 0.2
    {
        echo "== $1: cursor $(cursor)"
        screen
    } >>"$WORK/log-$way"
}

# The same steps for both ways of starting; the shell's root menu has its bar on row 6 (entry 1).
play() {
    record "start"
    move 40 12  # the first report: where the pointer is
    record "first report"
    move 40 13
    wait_bar 7 "down one row"
    record "down"
    move 40 15
    wait_bar 8 "down two rows at once: one entry"
    record "down again"
    move 40 14
    wait_bar 7 "up"
    record "up"
    # The item form: a movement is Down or Up, the cursor stands where typing goes.
    keys S-F3
    expect "$TITLE_HELP" "the item form"
    sleep 0.2
    IFS=, read -r cx cy cf <<<"$(cursor)"
    [[ "$cf" == 1 ]] || fail "the cursor is hidden in the form's first field ($(cursor))"
    [[ "$(at "$cy" "$cx")" == "Echo "* ]] ||
        fail "the cursor is not on the title field (row $((cy + 1)), column $((cx + 1)))"
    record "form"
    move 40 15
    expect "$DIRECTORY_HELP" "a movement down goes to the next field"
    sleep 0.2
    IFS=, read -r cx2 cy2 cf <<<"$(cursor)"
    [[ "$cf" == 1 && "$(at "$cy2" "$cx2")" == 'D:\DOCS '* ]] ||
        fail "the cursor did not follow to the directory field ($(cursor))"
    record "form, next field"
    move 40 14
    expect "$TITLE_HELP" "a movement up goes back"
    record "form, back"
    click 2 40 14
    wait_gone "$TITLE_HELP" || fail "the right button did not leave the form"
    cmp -s "$MENUS/TAVREN.TMU" "$WORK/before" || fail "the right button in the form changed the file"
    record "form left"
    # The help: the right button closes it.
    keys '?'
    expect "Tavren Menus - Help" "the help"
    record "help"
    click 2 40 14
    wait_gone "Tavren Menus - Help" || fail "the right button did not close the help"
    record "help closed"
    # Up to the sub-menu's entry, the left button opens it, the right one goes back.
    move 40 13
    wait_bar 6 "up to the sub-menu"
    click 0 40 13
    expect "eXit to Mouse test" "the left button opened the sub-menu"
    record "sub-menu"
    click 2 40 13
    wait_gone "eXit to Mouse test" || fail "the right button did not go back"
    record "back"
}

way=tavrun
start "'$BIN_DIR/tavrun' --pace=off --speaker=off --drive 'D=$WORK' --menus '$MENUS'"
if wait_for "it to Dos"; then
    play
    # The file selector: a click moves the bar, a click on the bar picks.
    keys F3
    if wait_for " Tavren File Selector " && wait_for "gamma.txt"; then
        row=$(screen | grep -n "gamma.txt" | head -1 | cut -d: -f1)
        line=$(screen | sed -n "${row}p")
        prefix=${line%%gamma.txt*}
        col=$((${#prefix} + 2))
        both "$col" "$row"
        expect "File selector" "both buttons show the selector's help"
        click 2 40 12
        wait_gone "File selector" || fail "the right button did not close the selector's help"
        expect " Tavren File Selector " "back in the list after the help"
        click 0 "$col" "$row"
        sleep 0.3
        screen | grep -qF "Press any Key" && fail "a click off the bar picked"
        click 0 "$col" "$row"
        expect "picked: $WORK/DOCS/gamma.txt" "a click on the bar picked the file under it"
        keys x
        expect "it to Dos" "the menus after the pick"
        keys F3
        expect " Tavren File Selector " "the selector again"
        click 2 40 12
        wait_gone " Tavren File Selector " || fail "the right button did not leave the selector"
        sleep 0.3
        screen | grep -qF "Press any Key" && fail "the right button in the selector ran the item"
    else
        fail "F3 opened no file selector"
    fi
    keys Escape
    wait_file "$WORK/rc" || fail "Esc did not end tavrun"
else
    fail "tavrun showed no menus: $(cat "$WORK/err")"
fi
stop

way=alone
start "'$BIN_DIR/TAVREN'"
if wait_for "it to Dos"; then
    play
    keys Escape
    wait_file "$WORK/rc" || fail "Esc did not end the shell"
else
    fail "the shell showed no menus: $(cat "$WORK/err")"
fi
stop

if ! diff "$WORK/log-tavrun" "$WORK/log-alone" >"$WORK/diff"; then
    fail "the two ways of starting differ in screen, cursor or mouse:"
    head -40 "$WORK/diff"
fi

finish "mouse"
