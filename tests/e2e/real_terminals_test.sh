#!/usr/bin/env bash
# The keys and the mouse in real terminals on a virtual display (Xvfb, keys and pointer by
# xdotool): in xterm, rxvt-unicode, st and GNU screen inside xterm, every key the programs use is
# pressed (terminal_keys.tsv, the rows with a key name) into the help viewer, and the trace must
# show its BIOS key word. In xterm the real pointer drives the menus through tavrun: a movement
# moves the bar and the left button opens the entry under it, the right one goes back; in the item
# form a movement goes to the next field and the left button saves; in the file selector a click
# moves the bar and a click on it picks; the right button closes the help.
# Skipped, with a line saying so, where the display or a terminal is not installed.
#   bash real_terminals_test.sh BIN_DIR SOURCE_DIR
set -u
BIN_DIR=$(cd "$1" && pwd)
SOURCE_DIR=$(cd "$2" && pwd)
TABLE="$(dirname "$0")/terminal_keys.tsv"
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (Debian packages xvfb and xdotool)"
        exit 0
    fi
done

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" realterminals
export LC_ALL=C.UTF-8
# No tmux screen here: the trace shows what the programs got.
last_trace=""
on_failure() {
    [[ -n "$last_trace" ]] && grep -E "input:|exec|run |DOS open [^ ]*TMU" "$last_trace" | tail -12
}

# The display: Xvfb takes a free number itself and names it on a descriptor, so that tests that
# run at the same time never meet on one display.
xvfb_pid=""
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    e2e_cleanup
}
trap cleanup EXIT
exec {display_fd}>"$WORK/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-
wait_file "$WORK/display" 10 || {
    echo "skipped: Xvfb did not start: $(tail -2 "$WORK/xvfb.log")"
    exit 0
}
DISPLAY=":$(head -1 "$WORK/display")"
export DISPLAY

wait_trace() {  # trace pattern [seconds]: until the trace has a line matching it (grep -E)
    local deadline=$((SECONDS + ${3:-10}))
    while ((SECONDS < deadline)); do
        grep -qE -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}
# The terminal's window, found by its title, with the keyboard's focus.
window() {  # title
    local w
    w=$(xdotool search --sync --name "^$1\$" 2>/dev/null | head -1)
    [[ -n "$w" ]] && xdotool windowfocus --sync "$w" 2>/dev/null
    echo "$w"
}

printf 'A page to look at.\r\n' >"$WORK/PAGE.TXT"
# name  TERM in the table  command that opens a window titled $title running $inner
terminals=(
    "xterm|xterm|xterm -T \$title -geometry 80x25 -e sh -c \"\$inner\""
    "rxvt-unicode|rxvt-unicode-256color|urxvt -T \$title -geometry 80x25 -e sh -c \"\$inner\""
    "st|st-256color|stterm -t \$title -g 80x25 -e sh -c \"\$inner\""
    "GNU screen in xterm|screen|xterm -T \$title -geometry 80x26 -e screen -q -c /dev/null sh -c \"\$inner\""
)
tried=0
for spec in "${terminals[@]}"; do
    IFS='|' read -r name term command <<<"$spec"
    program=${command%% *}
    if ! command -v "$program" >/dev/null 2>&1; then
        echo "$name skipped: $program is not installed"
        continue
    fi
    if [[ "$name" == GNU* ]] && ! type -P screen >/dev/null; then
        echo "$name skipped: screen is not installed"
        continue
    fi
    tried=$((tried + 1))
    title="tav-keys-$tried"
    trace="$WORK/trace-$tried"
    last_trace=$trace
    inner="cd '$WORK' && echo \"\$TERM\" >'$WORK/term-$tried' && TAVPC='trace=$trace;speaker=off;pace=off' \
'$BIN_DIR/TAVREN.OV3' PAGE.TXT; echo done >'$WORK/done-$tried'"
    eval "$command" >"$WORK/terminal-$tried.log" 2>&1 &
    if ! wait_trace "$trace" "frame:"; then
        fail "$name: the viewer did not start ($(tail -2 "$WORK/terminal-$tried.log"))"
        continue
    fi
    [[ "$(cat "$WORK/term-$tried")" == "$term" ]] || fail "$name set TERM=$(cat "$WORK/term-$tried"), not $term"
    w=$(window "$title")
    [[ -n "$w" ]] || fail "$name: no window"
    sent=0
    expected=()
    names=()
    while IFS=$'\t' read -r row_term key _ word; do
        [[ "$row_term" == "$term" && "$key" != "-" && "$word" != "011B" ]] || continue
        xdotool key --window "$w" --clearmodifiers "$key" 2>/dev/null || xdotool key "$key"
        sent=$((sent + 1))
        wait_keys "$trace" "$sent" || fail "$name: no key arrived for $key"
        expected+=("$word")
        names+=("$key")
    done < <(grep -v '^#' "$TABLE")
    xdotool key Escape
    expected+=("011B")
    names+=("Escape")
    wait_file "$WORK/done-$tried" || fail "$name: Esc did not end the viewer"
    check_keys "$trace" "$name" expected names
    echo "$name: ${#expected[@]} keys pressed"
done
((tried > 0)) || {
    echo "skipped: none of xterm, urxvt, stterm is installed"
    exit 0
}

# The real pointer in xterm, through tavrun.
if command -v xterm >/dev/null 2>&1; then
    MENUS="$WORK/MENUS"
    mkdir -p "$MENUS" "$WORK/BIN" "$WORK/DOCS"
    ln -s "$(type -P echo)" "$WORK/BIN/ECHO"
    touch "$WORK/DOCS/alpha.txt" "$WORK/DOCS/beta.txt"
    printf '%s\r\n' "Real mouse" "Echo|D:\\DOCS|D:\\BIN\\ECHO|one" "Sub menu||TAVREN|SUB.TMU" \
        'Pick|D:\DOCS|D:\BIN\ECHO|picked: {*.TXT}' >"$MENUS/TAVREN.TMU"
    printf '%s\r\n' "Inner" "Deep||D:\\BIN\\ECHO|deep" >"$MENUS/SUB.TMU"
    cp "$SOURCE_DIR"/install/*.HLP "$MENUS/"
    trace="$WORK/trace-mouse"
    last_trace=$trace
    title="tav-mouse"
    inner="'$BIN_DIR/tavrun' --pace=off --speaker=off --drive 'D=$WORK' --menus '$MENUS' --trace '$trace'; \
echo \"rc=\$?\" >'$WORK/rc-mouse'"
    xterm -T "$title" -geometry 80x25 -e sh -c "$inner" >"$WORK/terminal-mouse.log" 2>&1 &
    if wait_trace "$trace" "TAVREN.* frame:"; then
        w=$(window "$title")
        eval "$(xdotool getwindowgeometry --shell "$w")"
        # xterm keeps a border of 2 pixels around its cells.
        cell_w=$(((WIDTH - 4) / 80))
        cell_h=$(((HEIGHT - 4) / 25))
        point() { xdotool mousemove --window "$w" $((2 + cell_w * ($1 - 1) + cell_w / 2)) $((2 + cell_h * ($2 - 1) + cell_h / 2)); }
        # Until the menus have taken in every report and shown what came of it: the trace's
        # last frame comes after its last input.
        settle() {
            local deadline=$((SECONDS + 10))
            while ((SECONDS < deadline)); do
                [[ "$(grep -E "input:|frame:" "$trace" | tail -1)" == *frame:* ]] && return 0
                sleep 0.05
            done
        }
        button() {  # 1 left, 3 right
            xdotool click "$1"
            sleep 0.2
            settle
        }
        opens() { grep -c "DOS open SUB.TMU" "$trace"; }
        point 40 12  # where the pointer is: the first report
        sleep 0.2
        settle
        point 40 13  # one row down: the bar from Echo to Sub menu
        sleep 0.2
        settle
        button 1
        wait_trace "$trace" "DOS open SUB.TMU" || fail "a movement and the left button did not open the sub-menu"
        button 3     # back to the root menu, the bar still on Sub menu
        button 1
        for _ in $(seq 1 100); do (($(opens) >= 2)) && break; sleep 0.05; done
        (($(opens) >= 2)) || fail "the right button did not go back (the left one found no sub-menu entry)"
        button 3
        # The item form on Sub menu: a movement down to the directory field, typed there, the
        # left button saves.
        xdotool key shift+F3
        sleep 0.5
        settle
        point 40 14
        sleep 0.2
        settle
        xdotool type "Z:"
        sleep 0.2
        settle
        button 1
        for _ in $(seq 1 100); do grep -q "Sub menu|Z:|TAVREN" "$MENUS/TAVREN.TMU" && break; sleep 0.05; done
        grep -q "Sub menu|Z:|TAVREN" "$MENUS/TAVREN.TMU" ||
            fail "the form did not take the movement to the directory field and the left button: $(tr '\r\n' '  ' <"$MENUS/TAVREN.TMU")"
        # The help: the right button closes it.
        xdotool key question
        wait_trace "$trace" "exec TAVREN.OV3" || fail "? started no help"
        sleep 0.5
        button 3
        wait_trace "$trace" "exec TAVREN.OV3: exit code" || fail "the right button did not close the help"
        # The file selector: the list starts at row 4, the second file in its second column.
        xdotool key F3
        wait_trace "$trace" "exec .*TAVREN.OV4" || fail "F3 started no file selector"
        sleep 0.5
        settle
        point 35 4
        sleep 0.2
        settle
        button 1
        sleep 0.3
        grep -q "run .*picked" "$trace" && fail "a click off the bar picked"
        button 1
        wait_trace "$trace" "run .*picked: .*beta.txt" || fail "a click on the bar did not pick beta.txt"
        sleep 0.5
        xdotool key x
        sleep 0.5
        xdotool key Escape
        wait_file "$WORK/rc-mouse" || fail "Esc did not end tavrun"
        [[ "$(cat "$WORK/rc-mouse" 2>/dev/null)" == "rc=0" ]] || fail "tavrun ended with $(cat "$WORK/rc-mouse" 2>/dev/null)"
        grep -q "input: mouse motion" "$trace" || fail "no mouse report in the trace"
    else
        fail "tavrun in xterm drew no menus ($(tail -2 "$WORK/terminal-mouse.log"))"
    fi
fi

finish "real terminals"
