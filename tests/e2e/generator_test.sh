#!/usr/bin/env bash
# "Build menus for this PC" in a real terminal (tmux, 80 x 25), as a user runs it from the
# utilities menu under tavrun: the menus it replaces are kept as NAME.BAK and it says so; a file
# of a wanted name that Linux cannot run is passed over for the program further on; a menu file it
# may not write is reported by line before anything is written, and every menu stays as it was.
#   bash generator_test.sh BIN_DIR SOURCE_DIR
set -u
BIN_DIR=$(cd "$1" && pwd)
SOURCE_DIR=$(cd "$2" && pwd)

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" generator
runs=0
start() {  # command
    rm -f "$WORK/rc"
    # A server of its own for each run: a new session at once on a server just told to go may
    # find it still going.
    runs=$((runs + 1))
    SOCKET="tav-generator-$$-$runs"
    tmux -L "$SOCKET" -f "$WORK/tmux.conf" new-session -d -s "$SESSION" -x 80 -y 25 \
        "cd '$WORK' && export TERM=xterm-256color; $1; echo \"rc=\$?\" >'$WORK/rc'; sleep 120"
}
stop() { tmux -L "$SOCKET" kill-server >/dev/null 2>&1; }

printf 'set -s escape-time 0\nset -g status off\n' >"$WORK/tmux.conf"
MENUS="$WORK/C/MENUS"
mkdir -p "$MENUS" "$WORK/C/BIN" "$WORK/C/BIN2" "$WORK/outside"
printf '%s\r\n' "My own menu" "My own item||MINE|" >"$MENUS/TAVREN.TMU"
cp "$SOURCE_DIR/install/\$TAVUTE.TMU" "$SOURCE_DIR/install/TAVGEN.TBL" "$SOURCE_DIR/install/TAVREN1.HLP" "$MENUS/"
# vim is a program; the first nano is an empty file with the executable bit, the one in BIN2 a
# program.
printf '#!/bin/sh\n' >"$WORK/C/BIN/vim"
: >"$WORK/C/BIN/nano"
printf '#!/bin/sh\n' >"$WORK/C/BIN2/nano"
chmod +x "$WORK/C/BIN/vim" "$WORK/C/BIN/nano" "$WORK/C/BIN2/nano"
TAVRUN="'$BIN_DIR/tavrun' --pace=off --drive 'C=$WORK/C' --menus '$MENUS'"

# Runs "Build menus for this PC" from the utilities menu; the continue prompt over TAVGEN's output
# is left on the screen.
build_menus() {
    keys M-u
    wait_for "Build menus for this PC" || return 1
    keys F1
    wait_for "Press any Key to continue" 30
}

# 1. The first run: the user's main menu is kept as TAVREN.BAK, and the output says so; nano is
# recorded where the real program is.
start "$TAVRUN"
if wait_for "eXit to Dos"; then
    if build_menus; then
        expect "TAVGEN: The menu it replaces is kept as TAVREN.BAK." "the output names the kept menu"
        keys Space
        wait_for "F1    ►Editors" || fail "the built main menu does not show the editors found"
        [[ "$(cat "$MENUS/TAVREN.BAK" 2>/dev/null)" == "$(printf '%s\r\n' "My own menu" "My own item||MINE|")" ]] ||
            fail "TAVREN.BAK does not hold the user's own menu"
        grep -q 'Nano|C:\\BIN2|nano' "$MENUS/EDITORS.TMU" || fail "nano not taken from BIN2: $(cat "$MENUS/EDITORS.TMU")"
    else
        fail "Build menus did not run TAVGEN"
    fi
else
    fail "the menus did not start"
fi
stop

# 2. A menu file it may not write (a link to a file that is no menu): refused by line before the
# first write; the main menu and every other file stay as they were, and the link's target too.
printf 'not a menu\n' >"$WORK/outside/notes"
rm -f "$MENUS/EDITORS.TMU"
ln -s "$WORK/outside/notes" "$MENUS/EDITORS.TMU"
printf '%s\r\n' "Edited again" "Another item||OTHER|" >"$MENUS/TAVREN.TMU"
before=$(cd "$MENUS" && for f in *; do printf '%s\n' "$f"; cat "$f"; done | md5sum)
start "$TAVRUN"
if wait_for "eXit to Dos"; then
    if build_menus; then
        expect "TAVGEN: Unable to write EDITORS.TMU - access denied (DOS error 5). No menu was" \
            "the refused file is reported"
        keys Space
        wait_for "Edited again" || fail "the main menu changed"
        after=$(cd "$MENUS" && for f in *; do printf '%s\n' "$f"; cat "$f"; done | md5sum)
        [[ "$before" == "$after" ]] || fail "the menu directory changed: $(ls -l "$MENUS")"
        [[ "$(cat "$WORK/outside/notes")" == "not a menu" ]] || fail "the link's target was written"
    else
        fail "Build menus did not run TAVGEN"
    fi
else
    fail "the menus did not start"
fi
stop

# 3. The old menus back, as the help says: copied over in the menu directory.
rm -f "$MENUS/EDITORS.TMU"
start "$TAVRUN"
if wait_for "eXit to Dos" && build_menus; then
    keys Space
    wait_for "F1    ►Editors" || fail "the menus were not built"
    (cd "$MENUS" && cp TAVREN.BAK TAVREN.TMU)
    keys Escape
    wait_file "$WORK/rc" || fail "the menus did not end"
    stop
    start "$TAVRUN"
    wait_for "Edited again" || fail "the old main menu is not back"
else
    fail "Build menus did not run TAVGEN"
fi
stop

finish generator_test
