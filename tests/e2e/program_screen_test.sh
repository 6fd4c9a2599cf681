#!/bin/bash
# What the terminal shows around a program, as a user at a shell prompt meets it: a program that
# writes nothing at first starts on the cleared screen with the cursor on the bottom row (the keys
# typed then are its own, in sight), one whose item keeps the screen (field 5 "N") starts under
# the menus; a stop of tavrun alone (kill -TSTP PID) and fg bring the menus, or the help in front
# of them, back at once, without a key.
#   bash tests/e2e/program_screen_test.sh BIN_DIR SOURCE_DIR
set -u

bin=$(cd "$1" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" program_screen
on_failure() {
    tail -n 12 "$WORK/trace" 2>/dev/null
    [[ -n "${pid:-}" ]] && ps -o pid,stat,wchan:20,args -s "$(ps -o sid= -p "$pid" | tr -d ' ')" 2>/dev/null
}
cursor() { tmux -L "$SOCKET" display -p -t "$SESSION" '#{cursor_x},#{cursor_y},#{cursor_flag}'; }
wait_cursor() {  # x,y,shown [seconds]
    local deadline=$((SECONDS + ${2:-10}))
    while ((SECONDS < deadline)); do
        [[ "$(cursor)" == "$1" ]] && return 0
        sleep 0.05
    done
    return 1
}
# The menus say "eXit to Dos" on their last entry.
menus_shown() { screen | grep -qF "it to Dos"; }

mkdir -p "$WORK/BIN" "$WORK/MENUS"
ln -s "$(type -P cat)" "$WORK/BIN/CAT"
printf '%s\r\n' "Screens" 'Silent cat||D:\BIN\CAT|' 'Kept cat||D:\BIN\CAT||N' >"$WORK/MENUS/TAVREN.TMU"

# tavrun run from an interactive shell in the pane, as a user types it.
tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
    "env TERM=xterm-256color PS1='tav-sh> ' bash --norc --noprofile -i"
tmux -L "$SOCKET" set -s escape-time 0
wait_for "tav-sh>" || fail "the shell's prompt"
typed "'$bin/tavrun' --pace=off --drive 'D=$WORK' --menus '$WORK/MENUS' --trace '$WORK/trace'"
keys Enter
wait_for "it to Dos" || fail "the root menu did not appear"
pid=$(sed -n 's/.* tavrun\[\([0-9]*\)\] .*/\1/p' "$WORK/trace" | head -n 1)
[[ -n "$pid" ]] || fail "tavrun's process in its trace"

# A silent program: the screen is cleared as it starts, the cursor shown on the bottom row, and
# what is typed shows as the program's (cat echoes it back once a line is ended).
keys F1
wait_gone "it to Dos" || fail "the menus stayed on screen while a silent program ran"
wait_cursor "0,24,1" || fail "the cursor for the silent program: $(cursor), not at the bottom row shown"
typed "line-for-cat"
keys Enter
wait_for "line-for-cat" || fail "typed keys did not reach the program in sight"
keys C-d
expect "Press any Key to continue" "the prompt after cat"
keys x
wait_for "it to Dos" || fail "the menus after cat"

# Field 5 "N": the program starts under the menus, which stay as they were until it writes.
started() { grep -c 'run /.*CAT .* on the pass-through' "$WORK/trace"; }
keys F2
for _ in $(seq 1 200); do (($(started) >= 2)) && break; sleep 0.05; done
(($(started) >= 2)) || fail "the kept-screen item did not start cat"
sleep 0.3
menus_shown || fail "the menus went although the item keeps the screen"
keys C-d
# What it left on the screen (the menus) stays under the prompt.
expect "Press any Key to continue" "the prompt after the kept-screen cat"
menus_shown || fail "the menus under the prompt after the kept-screen cat"
keys x
wait_gone "Press any Key to continue" || fail "the prompt stayed"
expect "it to Dos" "the menus after the kept-screen cat"

# A stop of tavrun alone at the menus, and at the help in front of them; fg redraws at once.
stops=0
stop_and_fg() {  # what is shown, a text of it
    local deadline=$((SECONDS + 10))
    kill -TSTP "$pid"
    stops=$((stops + 1))
    while ((SECONDS < deadline)) && (($(screen | grep -c 'Stopped') < stops)); do sleep 0.05; done
    (($(screen | grep -c 'Stopped') >= stops)) || fail "the shell did not see tavrun stop ($1)"
    # Typed as a user types, key by key: what the menus might take meanwhile is there to take.
    typed f
    sleep 0.2
    typed g
    sleep 0.2
    keys Enter
    wait_for "$2" || fail "after fg the screen stayed without $1 until a key"
}
stop_and_fg "the menus" "it to Dos"
keys '?'
expect "Tavren Menus - Help" "the help"
stop_and_fg "the help" "Tavren Menus - Help"
keys Escape
wait_gone "Tavren Menus - Help" || fail "the help stayed after Esc"
expect "it to Dos" "the menus after the help"
keys Escape
for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "tavrun did not end"
# The status of the job that fg brought back, as the shell has it.
typed "echo \"rc=\$?\" >'$WORK/rc'"
keys Enter
wait_file "$WORK/rc" || fail "the shell did not take a command after tavrun"
[[ "$(cat "$WORK/rc" 2>/dev/null)" == "rc=0" ]] || fail "tavrun ended with $(cat "$WORK/rc" 2>/dev/null)"

finish "program screen e2e"
