#!/bin/bash
# Back where you were: with --resume (or resume in TAVPC, or in the system file) the menus come
# back after a program with the third-level menu open and every bar where it was; a menu file
# that changed meanwhile, or no resume, gives the root menu.
#   bash tests/e2e/resume_test.sh BIN_DIR SOURCE_DIR
set -u

bin=$(cd "$1" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" resume
# shellcheck source=tests/e2e/prefix.sh
. "$(dirname "$0")/prefix.sh"

mkdir -p "$WORK/BIN" "$WORK/MENUS"
ln -s "$(type -P echo)" "$WORK/BIN/ECHO"
# A program that changes the second menu while it runs.
printf '%s\n' "printf 'Second\\r\\nRenamed||TAVREN|THREE.TMU\\r\\n' > '$WORK/MENUS/TWO.TMU'" 'echo changed' >"$WORK/BIN/CHANGE.BAT"
menus() {
    printf '%s\r\n' "Root" 'Alpha||D:\BIN\ECHO|alpha' 'Into two||TAVREN|TWO.TMU' >"$WORK/MENUS/TAVREN.TMU"
    printf '%s\r\n' "Second" 'Here||D:\BIN\ECHO|here' 'Into three||TAVREN|THREE.TMU' >"$WORK/MENUS/TWO.TMU"
    printf '%s\r\n' "Third" 'One||D:\BIN\ECHO|one' 'Two||D:\BIN\ECHO|ran-from-three' \
        'Change|D:\BIN|CHANGE|' >"$WORK/MENUS/THREE.TMU"
}
make_prefix "$bin" "$WORK/root"

start() {  # environment and options
    new_server
    tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
        "env TERM=xterm-256color $1 '$WORK/root/usr/bin/tavrun' --pace=off --drive 'D=$WORK' --menus '$WORK/MENUS' $2 2>'$WORK/err'; sleep 60"
    wait_for "it to Dos" || fail "root menu ($1 $2)"
}
# Into the third menu, the bar on its second item, and run it.
to_third_and_run() {
    keys Down Enter
    expect "it to Root" "second menu"
    keys Down Enter
    expect "it to Second" "third menu"
    keys Down
    sleep 0.2
    keys Enter
    expect "ran-from-three" "the program's output"
    expect "Press any Key to continue" "prompt after the program"
    keys x
}
third_again() {  # how it was asked for
    if wait_for "it to Second" && wait_for "►Two"; then
        echo "back in the third menu with the bar on Two ($1)"
    else
        fail "not back in the third menu with the bar on Two ($1)"
    fi
}

for how in "|--resume" "TAVPC=resume|" ; do
    menus
    start "${how%%|*}" "${how#*|}"
    to_third_and_run
    third_again "$how"
    # Going back shows the second menu with its bar where it was.
    keys Escape
    expect "►Into three" "the second menu's bar ($how)"
done

# The system file says it for everybody.
menus
printf 'resume = yes\n' >"$WORK/root/etc/tavren/tavrun.conf"
start "" ""
to_third_and_run
third_again "resume = yes in the system file"
# ... and the user cannot undo it with TAVPC either way: resume = no wins over --resume.
printf 'resume = no\n' >"$WORK/root/etc/tavren/tavrun.conf"
menus
start "TAVPC=resume" "--resume"
to_third_and_run
wait_for "it to Dos" || fail "resume = no: not the root menu"
screen | grep -qF "it to Second" && fail "resume = no in the system file was undone by the user"
rm -f "$WORK/root/etc/tavren/tavrun.conf"

# Without it: the root menu, the bar on its first item.
menus
start "" ""
to_third_and_run
if wait_for "it to Dos" && ! screen | grep -qF "it to Second"; then
    echo "without resume: the root menu"
else
    fail "without resume the menus did not start at the root"
fi

# A program that changes the second menu: back at the root.
menus
start "" "--resume"
keys Down Enter
expect "it to Root" "second menu"
keys Down Enter
expect "it to Second" "third menu"
keys Down Down
sleep 0.2
keys Enter
expect "changed" "the changing program ran"
expect "Press any Key to continue" "prompt after the change"
keys x
if wait_for "it to Dos" && ! screen | grep -qF "it to Second"; then
    echo "a changed menu file: the root menu"
else
    fail "resumed into menus whose file changed"
fi

finish "resume e2e"
