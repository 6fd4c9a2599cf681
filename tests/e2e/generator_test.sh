#!/usr/bin/env bash
# "Build menus for this PC" in a real terminal (tmux, 80 x 25), as a user runs it from the
# utilities menu under tavrun: the menus it replaces are kept as NAME.BAK and it says so; a file
# of a wanted name that Linux cannot run is passed over for the program further on; a menu file it
# may not write is reported by line before anything is written, and every menu stays as it was.
# The desktop's entries of the packages installed for the tests (htop, mc, xterm) make menus, in
# the user's language; a terminal program starts on the terminal, and where a display is (Xvfb)
# a desktop program starts detached from it and outlives the menus. And tavgen alone, as the
# installed link: an argument never starts a run, a UTF-8 table's text shows as its glyphs, and
# a failure ends with a status other than 0.
#   bash generator_test.sh BIN_DIR SOURCE_DIR
set -u
BIN_DIR=$(cd "$1" && pwd)
SOURCE_DIR=$(cd "$2" && pwd)

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" generator
start() {  # command
    rm -f "$WORK/rc"
    fresh_session "cd '$WORK' && export TERM=xterm-256color; $1; echo \"rc=\$?\" >'$WORK/rc'; sleep 120"
}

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
# Past the continue prompt to the main menu, so that what is looked for next is in a menu and not
# in TAVGEN's output under the prompt.
to_main_menu() {
    keys Space
    wait_gone "Press any Key to continue" && wait_for "eXit to Dos"
}

# 0. tavgen alone in a terminal, as the installed link: an argument is answered or refused without
# a run (the user's own main menu stays), and a run shows a UTF-8 table's text as its glyphs; a
# failure ends with a status that says so.
mkdir -p "$WORK/alone/C/BIN" "$WORK/bin"
ln -s "$BIN_DIR/TAVGEN" "$WORK/bin/tavgen"
printf '#!/bin/sh\n' >"$WORK/alone/C/BIN/htop"
chmod +x "$WORK/alone/C/BIN/htop"
printf '%s\n' 'MENU|Café Menü|TAVREN' 'CMD|HTOP.EXE|Htöp €|htop' >"$WORK/alone/TAVGEN.TBL"
printf '%s\r\n' "My own root" >"$WORK/alone/TAVREN.TMU"
TAVGEN_ALONE="cd '$WORK/alone' && TAVPC='C=$WORK/alone/C' '$WORK/bin/tavgen'"
for args in --help --bogus; do
    start "$TAVGEN_ALONE $args"
    wait_file "$WORK/rc" || fail "tavgen $args did not end"
    if [[ $args == --help ]]; then
        expect "Usage: tavgen [--help | --version]" "tavgen --help shows its usage"
        [[ "$(cat "$WORK/rc")" == "rc=0" ]] || fail "tavgen --help ended with $(cat "$WORK/rc")"
    else
        expect "tavgen: unknown argument '--bogus'" "an unknown argument is refused"
        [[ "$(cat "$WORK/rc")" == "rc=2" ]] || fail "tavgen --bogus ended with $(cat "$WORK/rc")"
    fi
    screen | grep -qF "Searching directory" && fail "tavgen $args searched the drives"
    [[ "$(ls "$WORK/alone")" == "$(printf '%s\n' C TAVGEN.TBL TAVREN.TMU)" &&
        "$(cat "$WORK/alone/TAVREN.TMU")" == "$(printf '%s\r\n' "My own root")" ]] ||
        fail "tavgen $args wrote: $(ls "$WORK/alone")"
    stop
done
start "$TAVGEN_ALONE"
wait_file "$WORK/rc" || fail "tavgen did not end"
expect "HTOP.EXE found. = Htöp ■" "the title shows as its glyphs (a square for the euro sign)"
expect "TAVGEN: Writing Café Menü." "the menu's title shows as its glyphs"
[[ "$(cat "$WORK/rc")" == "rc=0" ]] || fail "tavgen ended with $(cat "$WORK/rc")"
stop
rm "$WORK/alone/TAVGEN.TBL"
start "$TAVGEN_ALONE"
wait_file "$WORK/rc" || fail "tavgen without a table did not end"
expect "TAVGEN: Unable to open file 'TAVGEN.TBL'!" "a missing table is reported"
[[ "$(cat "$WORK/rc")" == "rc=1" ]] || fail "tavgen without a table ended with $(cat "$WORK/rc")"
stop

# 1. The first run: the user's main menu is kept as TAVREN.BAK, and the output says so; nano is
# recorded where the real program is.
start "$TAVRUN"
if wait_for "eXit to Dos"; then
    if build_menus; then
        expect "TAVGEN: The menu it replaces is kept as TAVREN.BAK." "the output names the kept menu"
        to_main_menu || fail "no main menu after building"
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
        to_main_menu || fail "no main menu after building"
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
    to_main_menu || fail "no main menu after building"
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

# 4. Desktop entries. The packages installed for the tests bring them; without them this part
# cannot run.
for entry in htop mc debian-xterm; do
    if [[ ! -f "/usr/share/applications/$entry.desktop" ]]; then
        echo "skipped the desktop entries: /usr/share/applications/$entry.desktop is not installed"
        finish generator_test
        exit 0
    fi
done
# The F-key of the item with this title in the menu in front (the last label on its row).
# The shell shows each item's hot letter in capitals, and which letter that is depends on the other
# items of the menu (an entry installed meanwhile, tavren's own from the package test, moves them).
item_key() { screen | grep -iF -- "$1" | tail -1 | grep -oE 'F[0-9]+' | tail -1; }
# The key of an item once its row is drawn whole (a window may still be growing when its text shows).
wait_key() {  # title
    local deadline=$((SECONDS + 10)) key=""
    while ((SECONDS < deadline)); do
        key=$(item_key "$1")
        [[ -n "$key" ]] && break
        sleep 0.05
    done
    echo "$key"
}
xvfb=""
detached=""
cleanup() {
    [[ -n "$detached" ]] && kill "$detached" 2>/dev/null
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
    e2e_cleanup
}
trap cleanup EXIT
rm -f "$MENUS"/*.TMU "$MENUS"/*.BAK
cp "$SOURCE_DIR/install/\$TAVUTE.TMU" "$MENUS/"
printf '%s\r\n' "Main menu" >"$MENUS/TAVREN.TMU"
# The user's own entry, in their language: alone in its category, it takes the main menu's link to
# it. Its command has a quoted argument, which no item's parameters can say: the item names the
# entry, and tavrun runs the command as the entry has it.
mkdir -p "$WORK/data/applications"
printf '%s\n' '[Desktop Entry]' 'Type=Application' 'Name=Clock' 'Name[af]=Horlosie' \
    "Exec=sh -c \"echo ran >$WORK/ran\"" 'Terminal=true' 'Categories=Education;' >"$WORK/data/applications/clock.desktop"
DESKTOP_ENV="env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL LANG=af_ZA.UTF-8 XDG_DATA_HOME='$WORK/data' XDG_DATA_DIRS=/usr/share"

# 4a. No display: the terminal programs' entries only; Htop runs on the whole terminal.
start "$DESKTOP_ENV $TAVRUN"
if wait_for "eXit to Dos" && build_menus; then
    to_main_menu || fail "no main menu after building"
    if wait_for "Horlosie"; then
        key=$(wait_key "Horlosie")
        keys "${key:-F1}"
        wait_file "$WORK/ran" || fail "the user's entry did not run its command"
        wait_for "eXit to Dos" || fail "the menus did not come back after the user's entry"
    else
        fail "no item for the user's own entry"
    fi
    key=$(wait_key "System")
    keys "${key:-F1}"
    if wait_for "eXit to Tavren Menus"; then
        wait_for "Middernag Kommandeur" || fail "mc's entry is not in the user's language"
        screen | grep -q "XTerm" && fail "a desktop program is offered without a display"
        key=$(wait_key "Htop")
        keys "${key:-F1}"
        wait_for "Load average" 20 || fail "Htop did not start on the terminal"
        keys q
        wait_for "eXit to Dos" || fail "the menus did not come back after Htop"
    else
        fail "the System menu did not open"
    fi
    grep -q 'Horlosie|' "$MENUS/EDUCATIO.TMU" 2>/dev/null || grep -q 'Horlosie|' "$MENUS/TAVREN.TMU" ||
        fail "the user's own entry is not in the menus"
else
    fail "Build menus did not run TAVGEN"
fi
stop

# 4b. A display: XTerm's entry is offered and starts detached; the menus are back at once, and it
# outlives them.
# Xvfb picks a display number that is free and says which.
if command -v Xvfb >/dev/null 2>&1; then
    Xvfb -displayfd 3 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
    xvfb=$!
    wait_file "$WORK/display" 20 && display=":$(tr -d '[:space:]' <"$WORK/display")"
fi
if [[ -n "${display:-}" ]]; then
    on_failure() { echo "--- trace:"; tail -20 "$WORK/trace" 2>/dev/null; }
    start "env LANG=C DISPLAY=$display XDG_DATA_HOME='$WORK/data' XDG_DATA_DIRS=/usr/share $TAVRUN --trace '$WORK/trace'"
    if wait_for "eXit to Dos" && build_menus; then
        to_main_menu || fail "no main menu after building"
        wait_for "System" || fail "no System menu"
        key=$(wait_key "System")
        keys "${key:-F1}"
        if wait_for "XTerm"; then
            key=$(wait_key " XTerm")
            keys "$key"
            for _ in $(seq 400); do
                for pid in $(pgrep -x xterm); do
                    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "DISPLAY=$display" && detached=$pid
                done
                [[ -n "$detached" ]] && break
                sleep 0.05
            done
            if [[ -n "$detached" ]]; then
                wait_for "eXit to Dos" || fail "the menus did not come back while XTerm runs"
                read -r ppid sid tty < <(ps -o ppid=,sid=,tty= -p "$detached")
                tavrun_sid=$(ps -o sid= -p "$(pgrep -f -n "$BIN_DIR/tavrun")")
                [[ "$tty" == "?" ]] || fail "XTerm has the controlling terminal $tty"
                [[ "$sid" != "$tavrun_sid" ]] || fail "XTerm is in the menus' session"
                [[ "$ppid" == 1 || "$(ps -o comm= -p "$ppid")" != tavrun ]] || fail "XTerm is tavrun's child"
                [[ "$(readlink "/proc/$detached/fd/0")" == /dev/null ]] || fail "XTerm's input is not /dev/null"
                keys Escape
                wait_file "$WORK/rc" || fail "the menus did not end"
                kill -0 "$detached" 2>/dev/null || fail "XTerm did not outlive the menus"
            else
                fail "XTerm did not start"
            fi
        else
            fail "no XTerm item with a display"
        fi
    else
        fail "Build menus did not run TAVGEN"
    fi
    stop
else
    echo "skipped the detached start: Xvfb is not installed or did not start"
fi

finish generator_test
