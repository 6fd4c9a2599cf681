#!/usr/bin/env bash
# The menu shell in a real terminal: walk into a sub-menu and back, leave with Esc (exit code 0,
# cleared screen); start with two arguments over text left on the screen (the continue prompt).
#   bash shell_test.sh BIN_DIR SOURCE_DIR
set -u
BIN_DIR=$(cd "$1" && pwd)
PROGRAMS="$BIN_DIR/../test-programs"
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" shell

menu_file() {  # name line...
    local name=$1
    shift
    printf '%s\r\n' "$@" >"$WORK/menus/$name"
}

mkdir -p "$WORK/menus"
menu_file TAVREN.TMU "Main menu" "Tool box||TAVREN|TOOLS.TMU" "Notes||NOTES|"
menu_file TOOLS.TMU "Tools" "Hammer||HAMMER|" "Saw||SAW|"

# The program sees the alternate screen as the normal one, so what it leaves behind stays visible.
cat >"$WORK/tmux.conf" <<'CONF'
set -g alternate-screen off
set -s escape-time 0
set -g status off
CONF

start() {  # command
    fresh_session "cd '$WORK/menus' && export TERM=xterm-256color TAVPC='C=$WORK/menus;pace=off'; $1; echo \"rc=\$?\" >'$WORK/rc'; sleep 120"
}

stop() {
    tmux -L "$SOCKET" kill-server >/dev/null 2>&1
    rm -f "$WORK/rc"
}

blank_screen() { [[ -z "$(screen | tr -d ' \n')" ]]; }

# 1. Without arguments: menus, a sub-menu and back, Esc to leave.
start "'$BIN_DIR/TAVREN'"
if wait_for "Tavren Menus" && wait_for "Main menu" && wait_for "eXit to Dos"; then
    screen | grep -q "Press any Key" && fail "continue prompt shown without arguments"
    keys F1
    if wait_for " Tools " && wait_for "eXit to Main menu"; then
        keys Escape
        wait_gone " Tools " || fail "Esc did not leave the sub-menu"
        wait_for "eXit to Dos" || fail "root menu not uncovered"
        keys Escape
        if wait_file "$WORK/rc"; then
            [[ "$(cat "$WORK/rc")" == "rc=0" ]] || fail "exit code: $(cat "$WORK/rc")"
            blank_screen || fail "screen not cleared at the end"
        else
            fail "the shell did not end on Esc at the root"
        fi
    else
        fail "F1 did not open the sub-menu"
    fi
else
    fail "the root menu did not appear"
fi
stop

# 2. Two arguments, text left on the screen by the program before: the prompt, then the menus.
if [[ -x "$PROGRAMS/screen_then_exec" ]]; then
    start "'$PROGRAMS/screen_then_exec' '$BIN_DIR/TAVREN' 123 456"
    if wait_for "Press any Key to continue"; then
        screen | grep -qF "Saved 12 lines" || fail "the old text is not seen behind the prompt"
        [[ "$(screen | sed -n 25p)" == "Press any Key to continue"* ]] || fail "prompt not on row 25"
        screen | grep -qF "Tavren Menus" && fail "menus drawn before the key"
        keys Space
        if wait_for "Tavren Menus"; then
            screen | grep -qF "Saved 12 lines" && fail "old text not cleared after the key"
            keys Escape
            if ! wait_file "$WORK/rc" || [[ "$(cat "$WORK/rc")" != "rc=0" ]]; then fail "exit code after the prompt"; fi
        else
            fail "no menus after the key"
        fi
    else
        fail "no continue prompt over the old text"
    fi
    stop
else
    fail "test program screen_then_exec is missing"
fi

finish shell_test
