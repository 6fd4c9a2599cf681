#!/usr/bin/env bash
# The menu editor through tavrun in a real terminal (tmux, 80 x 25): Shift+F4 inserts an item that
# the menu then shows and the file holds, Shift+F2 with Y deletes, Shift+F1 renames, Esc changes
# nothing; Alt+F1 to Alt+F4 do the same; Shift+F1 arrives in the forms other terminals send.
#   bash editor_test.sh BIN_DIR SOURCE_DIR
set -u
BIN_DIR=$(cd "$1" && pwd)

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" editor
MENUS="$WORK/menus"
on_failure() {
    echo "--- TAVREN.TMU:"
    od -c "$MENUS/TAVREN.TMU" | head -20
}
menu_is() {  # the file's lines, without their CR LF
    local want
    want=$(printf '%s\r\n' "$@")
    [[ "$(cat "$MENUS/TAVREN.TMU"; echo .)" == "$want"$'\n.' ]]
}

mkdir -p "$MENUS"
printf '%s\r\n' "Main menu" "Alpha||A|" "Beta||B|" >"$MENUS/TAVREN.TMU"

tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
    "export TERM=xterm-256color; '$BIN_DIR/tavrun' --pace=off --menus '$MENUS' 2>'$WORK/err'; echo \"rc=\$?\" >'$WORK/rc'; sleep 120"
tmux -L "$SOCKET" set -s escape-time 0

TITLE_HELP="Enter or modify the menu title."
FORM_HELP="Enter the function description that will appear in the menu."

wait_for "it to Dos" || fail "the root menu did not appear"
# What tavrun put in the menu folder (the programs and help files linked in): nothing may join it.
listing() { (cd "$MENUS" && find . -mindepth 1 -maxdepth 1 | sort); }
listing >"$WORK/listing"

# 1. Shift+F4 on the first item inserts there; the menu shows it and the file holds it.
keys S-F4
if wait_for "$FORM_HELP"; then
    typed "Gamma"
    wait_for "Gamma" || fail "typed title not shown"
    keys Down
    wait_for "Enter the directory" || fail "Down did not move to the directory field"
    typed "/tmp"
    wait_for "/tmp" || fail "typed directory not shown"
    keys Enter
    wait_gone "$FORM_HELP" || fail "Enter did not end the form"
    wait_for "F1    ►Gamma" || fail "the menu does not show the inserted item on entry 1"
    wait_for "F2     Alpha" || fail "Alpha did not move down"
    menu_is "Main menu" "Gamma|/tmp|||" "Alpha||A|" "Beta||B|" || fail "file after the insert"
else
    fail "Shift+F4 opened no item form"
fi

# 2. Esc changes nothing: edit, type, Esc.
cp "$MENUS/TAVREN.TMU" "$WORK/before"
keys S-F3
if wait_for "$FORM_HELP"; then
    typed "XYZ"
    wait_for "XYZGamma" || fail "typing in the edit form"
    keys Escape
    wait_gone "$FORM_HELP" || fail "Esc did not end the form"
    cmp -s "$MENUS/TAVREN.TMU" "$WORK/before" || fail "Esc changed the file"
    screen | grep -qF "XYZ" && fail "Esc left the typed text on the screen"
else
    fail "Shift+F3 opened no item form"
fi

# 3. Shift+F2 with Y deletes the item under the bar.
keys Down
wait_for "F2    ►Alpha" || fail "the bar did not move to Alpha"
keys S-F2
if wait_for "Do you want to delete" && wait_for "this item? (Y / N)"; then
    keys n
    wait_gone "Do you want to delete" || fail "n did not close the question"
    menu_is "Main menu" "Gamma|/tmp|||" "Alpha||A|" "Beta||B|" || fail "n deleted something"
    keys S-F2
    wait_for "Do you want to delete" || fail "second Shift+F2"
    keys y
    wait_gone "Alpha" || fail "Alpha still shown after Y"
    menu_is "Main menu" "Gamma|/tmp|||" "Beta||B|" || fail "file after the delete"
else
    fail "Shift+F2 asked no question"
fi

# 4. Shift+F1 renames the menu.
keys S-F1
if wait_for "$TITLE_HELP" && wait_for "Title: Main menu"; then
    typed "New "
    keys Enter
    wait_for "═ New Main menu ═" || fail "the window title did not change"
    menu_is "New Main menu" "Gamma|/tmp|||" "Beta||B|" || fail "file after the rename"
    wait_for "Shift/F1-Change title" || fail "the shell's status line is not back"
else
    fail "Shift+F1 opened no title dialog"
fi

# 5. Alt+F1 to Alt+F4 for terminals without Shift+F1 to Shift+F4.
cp "$MENUS/TAVREN.TMU" "$WORK/before"
for k in M-F1 M-F3 M-F4; do
    keys "$k"
    wait_for "Esc Quit" || fail "$k opened no dialog"
    keys Escape
    wait_gone "Esc Quit" || fail "Esc after $k"
done
keys M-F2
wait_for "Do you want to delete" || fail "M-F2 asked no question"
keys n
wait_gone "Do you want to delete" || fail "n after M-F2"
cmp -s "$MENUS/TAVREN.TMU" "$WORK/before" || fail "Alt keys with Esc changed the file"

# 6. Shift+F1 as other terminals send it: VT220 F13, SS3 with modifier, older VTE, kitty numbers.
for form in $'\e[25~' $'\e[1;2P' $'\eO2P' $'\eO1;2P' $'\e[57364;2u' $'\e[1;2:1P'; do
    typed "$form"
    if wait_for "$TITLE_HELP" 5; then
        keys Escape
        wait_gone "$TITLE_HELP" || fail "Esc after $(printf '%q' "$form")"
    else
        fail "Shift+F1 sent as $(printf '%q' "$form") opened no title dialog"
        keys Escape
    fi
    screen | grep -qE '\[25~|;2P|O2P|57364' && fail "$(printf '%q' "$form") leaked as typed text"
done
cmp -s "$MENUS/TAVREN.TMU" "$WORK/before" || fail "the forms of Shift+F1 changed the file"

# 7. Leave: exit code 0, and no file left behind in the menu folder.
keys Escape
for _ in $(seq 1 100); do [[ -s "$WORK/rc" ]] && break; sleep 0.05; done
[[ "$(cat "$WORK/rc" 2>/dev/null)" == "rc=0" ]] || fail "tavrun ended with: $(cat "$WORK/rc" 2>/dev/null) $(cat "$WORK/err")"
leftover=$(listing | comm -13 "$WORK/listing" -)
[[ -z "$leftover" ]] || fail "files left in the menu folder: $leftover"

finish editor_test
