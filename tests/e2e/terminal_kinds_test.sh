#!/usr/bin/env bash
# What each kind of terminal gets, in a real terminal (tmux, 80 x 25):
#  - a program started from the menus writes in the terminal's default colours, on the pass-through
#    and on the whole terminal, and the rows a "*" shell scrolls in keep none of the banner's blue;
#  - a terminal whose terminfo lists no colours (vt220) gets the monochrome screen: the bar in
#    reverse video, no colour anywhere;
#  - TERM=dumb is refused with one line naming TERM, and nothing else is written;
#  - keys typed while the terminal is too small wait (without the program spinning) and act once
#    the menus can be seen;
#  - the hidden cursor stands on what is selected: the bar's title, the first line of the help,
#    the file under the selector's bar;
#  - inside GNU screen a lone Esc acts without a next key, and Alt+U opens the utilities menu.
#   bash terminal_kinds_test.sh BIN_DIR SOURCE_DIR
set -u
BIN_DIR=$(cd "$1" && pwd)
SOURCE_DIR=$(cd "$2" && pwd)
export LC_ALL=C.UTF-8  # columns counted in characters

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" kinds

MENUS="$WORK/MENUS"
mkdir -p "$WORK/DOCS" "$MENUS"
touch "$WORK/DOCS/alpha.txt" "$WORK/DOCS/beta.txt"
# Prints and waits until the test has looked.
printf 'rm -f SEEN; printf "hello-there\\n"; while [ ! -e SEEN ]; do sleep 0.05; done\n' >"$MENUS/SHOW.SH"
printf '%s\r\n' "Kinds" "Sub menu||TAVREN|SUB.TMU" "Show|D:\\MENUS|Z:\\BIN\\SH.EXE|SHOW.SH" \
    "Show on the terminal|D:\\MENUS|Z:\\BIN\\SH.EXE|SHOW.SH||Y" "A shell|D:\\MENUS|Z:\\BIN\\SH.EXE|*" \
    "Pick|D:\\DOCS|Z:\\BIN\\ECHO.EXE|{*.TXT}" >"$MENUS/TAVREN.TMU"
printf '%s\r\n' "Inner" "Deep||DEEP|" >"$MENUS/SUB.TMU"
cp "$SOURCE_DIR"/install/*.HLP "$SOURCE_DIR/install/\$TAVUTE.TMU" "$MENUS/"
TAVRUN="'$BIN_DIR/tavrun' --pace=off --speaker=off --drive 'D=$WORK' --menus '$MENUS'"

start() {  # TERM command
    rm -f "$WORK/rc"
    fresh_session "cd '$MENUS' && env -u TMUX TERM=$1 $2 2>'$WORK/err'; echo \"rc=\$?\" >'$WORK/rc'; sleep 60"
}
screen_e() { tmux -L "$SOCKET" capture-pane -e -p -t "$SESSION" 2>/dev/null; }
cursor() { tmux -L "$SOCKET" display -p -t "$SESSION" '#{cursor_x},#{cursor_y},#{cursor_flag}'; }
at_cursor() {  # the screen from the cursor to the end of its row
    local cx cy line
    IFS=, read -r cx cy _ <<<"$(cursor)"
    line=$(screen | sed -n "$((cy + 1))p")
    echo "${line:$cx}"
}
expect_cursor() {  # text what: the hidden cursor stands where the text begins (or on the blank before it)
    local deadline=$((SECONDS + 10)) here
    while ((SECONDS < deadline)); do
        here=$(at_cursor)
        [[ ("$here" == "$1"* || "$here" == " $1"*) && "$(cursor)" == *,0 ]] && return 0
        sleep 0.05
    done
    fail "the hidden cursor is not on '$1' ($2): $(cursor) before '$(at_cursor)'"
}
# A row as tmux shows it, with its renditions: text in the terminal's default colours carries
# none.
row_e() {  # text: the row that shows it, with its renditions
    local row
    row=$(screen | grep -nF -- "$1" | head -1 | cut -d: -f1)
    [[ -n "$row" ]] && screen_e | sed -n "${row}p"
}
plain_row() {  # text
    [[ "$(row_e "$1")" != *$'\e['* ]]
}

# 1. The colours in force where a started program's text begins.
start xterm-256color "$TAVRUN"
if wait_for "eXit to Dos"; then
    for key in F2 F3; do
        keys "$key"
        if wait_for "hello-there"; then
            plain_row "hello-there" ||
                fail "$key: the program's text is not in the default colours: $(printf '%q' "$(row_e hello-there)")"
        else
            fail "$key: the program printed nothing"
        fi
        touch "$MENUS/SEEN"
        if [[ "$key" == F2 ]]; then
            expect "Press any Key to continue" "after the pass-through"
            keys x
        fi
        expect "eXit to Dos" "the menus after $key"
    done
    # The "*" shell: its output scrolls the banner away in the default colours.
    keys F4
    if wait_for "Enter 'exit' to return to Tavren."; then
        sleep 0.3
        plain_row "Enter 'exit'" && fail "the banner lost its own colours"
        # shellcheck disable=SC2016 # the shell in the menus expands it
        typed 'for i in 1 2 3; do echo "row-$i"; done'
        keys Enter
        expect "row-3" "the shell's output"
        for i in 1 2 3; do plain_row "row-$i" || fail "row-$i of the shell keeps a colour"; done
        typed exit
        keys Enter
        expect "Press any Key to continue" "after the shell"
        keys x
        expect "eXit to Dos" "the menus after the shell"
    else
        fail "F4 showed no banner"
    fi
fi
stop

# 2. A VT220: the monochrome screen, the bar in reverse video.
start vt220 "$TAVRUN"
if wait_for "eXit to Dos"; then
    sleep 0.3
    bar=$(screen_e | grep -F "►" | head -1)
    [[ "$bar" == *$'\e[7m'* ]] || fail "the VT220's bar is not in reverse video: $(printf '%q' "$bar")"
    colours=$(screen_e | grep -oE $'\e\\[[0-9;]*m' | grep -E '\[(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38|48)[;m]' | head -3)
    [[ -z "$colours" ]] || fail "colour codes on a terminal without colours: $(printf '%q' "$colours")"
    keys Escape
    wait_file "$WORK/rc" || fail "Esc did not end the menus on the VT220"
else
    fail "no menus on the VT220: $(cat "$WORK/err")"
fi
stop

# 3. TERM=dumb: one line that names TERM, exit code 1, no escape code written.
rm -f "$WORK/rc"
fresh_session "sh"
tmux -L "$SOCKET" pipe-pane -t "$SESSION" -O "cat >'$WORK/dumb-output'"
keys -l "cd '$MENUS'; TERM=dumb $TAVRUN; echo \"rc=\$?\" >'$WORK/rc'"
keys Enter
if wait_file "$WORK/rc"; then
    [[ "$(cat "$WORK/rc")" == "rc=1" ]] || fail "TERM=dumb: $(cat "$WORK/rc")"
    expect "tavrun: needs a terminal that can place the cursor, and TERM=dumb cannot" "the refusal"
    sleep 0.3
    after=$(sed 's/.*rc=\$?" >[^\r]*//' "$WORK/dumb-output" | tr -d '\r')
    [[ "$after" != *"[?1049h"* && "$after" != *"[?1000h"* ]] || fail "TERM=dumb got the screen's modes"
else
    fail "tavrun under TERM=dumb did not end"
fi
stop

# 4. Keys typed while the terminal is too small wait, and act when the menus are back.
trace="$WORK/trace-small"
start xterm-256color "$TAVRUN --trace '$trace'"
if wait_for "eXit to Dos"; then
    tmux -L "$SOCKET" resize-window -t "$SESSION" -x 60 -y 20
    expect "needs a terminal of at least 80 x 25" "the notice"
    pid=$(sed -n 's/.* TAVREN\[\([0-9]*\)\] .*/\1/p' "$trace" | tail -1)
    cpu() { awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null; }
    keys F1
    before=$(cpu)
    sleep 1
    grep -q "input: key" "$trace" && fail "a key typed under the notice reached the menus"
    used=$(($(cpu) - before))
    ((used <= 10)) || fail "the shell used $used ticks of processor time while its keys waited"
    screen | grep -qF " Inner " && fail "the key opened the sub-menu unseen"
    tmux -L "$SOCKET" resize-window -t "$SESSION" -x 80 -y 25
    expect " Inner " "the waiting key opened the sub-menu once the menus were seen"
    keys Escape
    expect "eXit to Dos" "back at the root"
fi
stop

# 5. The hidden cursor on what is selected.
start xterm-256color "$TAVRUN"
if wait_for "eXit to Dos"; then
    expect_cursor "Sub menu" "the bar's title"
    keys Down
    expect_cursor "SHow " "the bar's title after Down (its hot letter in upper case)"
    keys '?'
    expect "Tavren Menus - Help" "the help"
    # The box's first text cell: row 4, column 18.
    sleep 0.3
    [[ "$(cursor)" == "17,3,0" ]] || fail "the hidden cursor is not on the help's first line: $(cursor)"
    keys Escape
    wait_gone "Tavren Menus - Help" || fail "Esc did not close the help"
    keys F5
    if wait_for " Tavren File Selector " && wait_for "beta.txt"; then
        expect_cursor "alpha.txt" "the selector's entry under the bar"
        keys Down
        expect_cursor "beta.txt" "the selector's entry under the bar after Down"
        keys Escape
        wait_gone " Tavren File Selector " || fail "Esc did not leave the selector"
    else
        fail "F5 opened no selector"
    fi
    keys Escape
fi
stop

# 6. GNU screen: a lone Esc acts at once, Alt+U opens the utilities menu.
# (lib.sh's screen is the pane's text: GNU screen is the program on the PATH.)
if type -P screen >/dev/null; then
    start xterm-256color "screen -q -c /dev/null -S tav-kinds-$$ $TAVRUN"
    if wait_for "eXit to Dos" 15; then
        keys F1
        expect " Inner " "F1 in GNU screen"
        keys Escape
        wait_gone " Inner " 5 || fail "a lone Esc in GNU screen waited for another key"
        keys M-u
        expect "Build menus" "Alt+U in GNU screen"
        keys Escape
        wait_gone "Build menus" 5 || fail "Esc after Alt+U in GNU screen"
        keys Escape
    else
        fail "no menus in GNU screen: $(cat "$WORK/err")"
    fi
    command screen -S "tav-kinds-$$" -X quit >/dev/null 2>&1
    stop
else
    echo "GNU screen part skipped: screen is not installed"
fi

finish "terminal kinds"
