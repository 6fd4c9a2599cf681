#!/usr/bin/env bash
# The menu editor loses nothing under real use, through tavrun in a real terminal (tmux, 80 x 25):
# another program changes the menu file under the shell, or while a dialog is open; a menu file
# with Linux line ends and long lines; a read-only file, a read-only directory and a full disk as
# a user meets them; and the temporary file a killed save left behind.
#   bash editor_safety_test.sh BIN_DIR SOURCE_DIR
set -u
BIN_DIR=$(cd "$1" && pwd)

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" editor_safety
MENUS="$WORK/menus"
chmod 0755 "$WORK"
on_failure() {
    echo "--- TAVREN.TMU:"
    od -c "$MENUS/TAVREN.TMU" 2>&1 | head -20
    echo "--- tavrun: $(cat "$WORK/rc" 2>/dev/null) $(cat "$WORK/err" 2>/dev/null)"
}
menu_is() {  # the file's lines, each ended by CR LF
    local want
    want=$(printf '%s\r\n' "$@")
    [[ "$(cat "$MENUS/TAVREN.TMU"; echo .)" == "$want"$'\n.' ]]
}
menu_file() { printf '%s\r\n' "$@" >"$MENUS/TAVREN.TMU"; }

FORM_HELP="Enter the function description that will appear in the menu."
TITLE_HELP="Enter or modify the menu title."

mkdir -p "$MENUS"

# 1. Another program takes One away while the shell shows One, Two, Three; the bar on Two, Shift+F2
#    and Y must not delete Three: nothing changes, and the menu shows the file as it is now.
menu_file "Main" "One||A|" "Two||B|" "Three||C|"
tavrun_start ""
wait_for "F3     THree" || fail "the three items are not shown"
menu_file "Main" "Two||B|" "Three||C|"
keys Down
wait_for "F2    ►Two" || fail "the bar did not move to Two"
keys S-F2 y
wait_for "F1    ►Two" || fail "the menu was not drawn anew from the file"
screen | grep -qF "Do you want to delete" && fail "the delete question came for a menu that changed"
menu_is "Main" "Two||B|" "Three||C|" || fail "a menu changed under the shell was edited"
# Chosen again, the command acts on what the user sees.
keys Down S-F2
wait_for "Do you want to delete" || fail "the second Shift+F2 asked nothing"
keys y
wait_gone "THree" || fail "Three still shown after Y"
menu_is "Main" "Two||B|" || fail "the file after the second delete"
tavrun_leave

# 2. Another program adds an item while the item form is open: saving must not drop it.
menu_file "Main" "One||A|" "Two||B|"
tavrun_start ""
keys S-F3
if wait_for "$FORM_HELP"; then
    printf 'Three||C|\r\n' >>"$MENUS/TAVREN.TMU"
    typed "X"
    wait_for "XOne" || fail "typed text not shown"
    keys Enter
    wait_gone "$FORM_HELP" || fail "Enter did not end the form"
    wait_for "F3     THree" || fail "the menu does not show the other program's item"
    menu_is "Main" "One||A|" "Two||B|" "Three||C|" || fail "the other program's item was lost"
else
    fail "Shift+F3 opened no item form"
fi
tavrun_leave

# 3. A menu with Linux line ends (ten items) and a hand-written item with long fields: changing
#    the title keeps every item and every line end; editing the item keeps what was not changed.
long=$(printf 'p%.0s' $(seq 1 120))
printf '%s\n' "Main" "One|/tmp|CMD|$long|N|Y" Two Three Four Five Six Seven Eight Nine Ten >"$MENUS/TAVREN.TMU"
cp "$MENUS/TAVREN.TMU" "$WORK/lf"
tavrun_start ""
wait_for "F10    Ten" || fail "the ten items of a file with LF line ends are not shown"
keys S-F1
if wait_for "$TITLE_HELP" && wait_for "Title: Main"; then
    typed "My "
    keys Enter
    wait_for "═ My Main ═" || fail "the new title is not shown"
    [[ "$(cat "$MENUS/TAVREN.TMU")" == "My $(cat "$WORK/lf")" ]] || fail "the title change lost or changed other lines"
else
    fail "Shift+F1 opened no title dialog"
fi
keys S-F3
if wait_for "$FORM_HELP"; then
    typed "X"
    keys Enter
    wait_for "F1    ►XOne" || fail "the edited item is not shown"
    [[ "$(sed -n 2p "$MENUS/TAVREN.TMU")" == "XOne|/tmp|CMD|$long|N|Y" ]] || fail "the edited item lost its long field or its flags"
    [[ "$(tail -n +3 "$MENUS/TAVREN.TMU")" == "$(tail -n +3 "$WORK/lf")" ]] || fail "the other lines changed"
else
    fail "Shift+F3 opened no item form"
fi
tavrun_leave

# 4. A read-only menu file and a read-only menu folder, as a user who is not root: each command is
#    refused before its dialog, with a message that says why; Esc, and the menus go on.
if command -v setpriv >/dev/null 2>&1; then
    as_user="setpriv --reuid=65534 --regid=65534 --clear-groups --"
    menu_file "Main" "One||A|"
    chmod 0777 "$MENUS"
    chmod 0444 "$MENUS/TAVREN.TMU"
    cp "$MENUS/TAVREN.TMU" "$WORK/before"
    tavrun_start "$as_user"
    for k in S-F1 S-F3 S-F4 S-F2; do
        keys "$k"
        wait_for "Menu file is read-only - 'TAVREN.TMU'! Press ESC." || fail "$k on a read-only file: no message"
        screen | grep -qE "Enter the function|Enter or modify|Do you want" && fail "$k opened its dialog"
        keys Escape
        wait_gone "Press ESC." || fail "Esc did not close the message of $k"
        wait_for "F1    ►One" || fail "the menu is not there after the message of $k"
    done
    tavrun_leave
    cmp -s "$MENUS/TAVREN.TMU" "$WORK/before" || fail "the read-only file changed"

    chmod 0666 "$MENUS/TAVREN.TMU"
    tavrun_start "$as_user"  # once with the folder writable: tavrun puts its programs and help files there
    tavrun_leave
    chmod 0555 "$MENUS"
    tavrun_start "$as_user"
    keys S-F3
    wait_for "Menu directory is read-only - 'TAVREN.TMU'! Press ESC." || fail "a read-only folder: no message"
    keys Escape
    wait_gone "Press ESC." || fail "Esc did not close the message"
    tavrun_leave
    chmod 0755 "$MENUS"
    cmp -s "$MENUS/TAVREN.TMU" "$WORK/before" || fail "the file in the read-only folder changed"
    left=$(find "$MENUS" -mindepth 1 -name '.*')
    [[ -z "$left" ]] || fail "a temporary file was left: $left"
else
    echo "skipped the read-only part: setpriv is not installed"
fi

# 5. A full disk: the form is filled in, Enter, and the write fails. A message says so, the old
#    file stays, the menus go on. The disk is a small file system in a mount namespace of its own.
if unshare -m true 2>/dev/null; then
    rm -rf "$MENUS"
    mkdir -p "$MENUS"
    # In the namespace: the small disk over the menu folder, the menu, and a helper that fills the
    # disk and later copies out what is on it, each when the test asks.
    cat >"$WORK/disk.sh" <<EOF
mount --make-rprivate / && mount -t tmpfs -o size=256k tmpfs '$MENUS' || exit 99
printf 'Main\r\nOne||A|\r\n' >'$MENUS/TAVREN.TMU'
(
    while [ ! -e '$WORK/fill' ]; do sleep 0.05; done
    dd if=/dev/zero of='$MENUS/filler' bs=1k 2>/dev/null
    touch '$WORK/filled'
    while [ ! -e '$WORK/look' ]; do sleep 0.05; done
    cp '$MENUS/TAVREN.TMU' '$WORK/after'
    ls -A '$MENUS' >'$WORK/listing'
    touch '$WORK/looked'
) &
exec "\$@"
EOF
    tavrun_start "unshare -m sh '$WORK/disk.sh'"
    touch "$WORK/fill"
    appears "$WORK/filled" || fail "the disk was not filled"
    keys S-F3
    if wait_for "$FORM_HELP"; then
        typed "X"
        keys Enter
        wait_for "Disk full, menu not saved - 'TAVREN.TMU'! Press ESC." || fail "a full disk: no message"
        keys Escape
        wait_gone "Press ESC." || fail "Esc did not close the message"
        wait_for "F1    ►One" || fail "the menu is not there after the message"
    else
        fail "Shift+F3 opened no item form on the small disk"
    fi
    touch "$WORK/look"
    appears "$WORK/looked" || fail "nothing was copied from the small disk"
    [[ "$(cat "$WORK/after" 2>/dev/null)" == $'Main\r\nOne||A|\r' ]] || fail "the menu on the full disk changed: $(od -c "$WORK/after" | head -3)"
    grep -q '^\.' "$WORK/listing" && fail "a temporary file was left on the full disk: $(cat "$WORK/listing")"
    tavrun_leave
else
    echo "skipped the full disk: no mount namespace can be made here"
fi

# 6. A save killed between its write and its rename left its hidden temporary file: the next start
#    of the menus sweeps it away once it is a minute old; nothing else goes.
rm -rf "$MENUS"
mkdir -p "$MENUS"
menu_file "Main" "One||A|"
for f in .TAVREN.TMU.Ab12Cd .TAVREN.TMU.Yz98Xw .notes.txt.Ab12Cd; do printf 'half\r\n' >"$MENUS/$f"; done
touch -d '2 minutes ago' "$MENUS/.TAVREN.TMU.Ab12Cd" "$MENUS/.notes.txt.Ab12Cd"
tavrun_start ""
[[ -e "$MENUS/.TAVREN.TMU.Ab12Cd" ]] && fail "the stale temporary file was not swept"
[[ -e "$MENUS/.TAVREN.TMU.Yz98Xw" ]] || fail "a temporary file of a save going on was swept"
[[ -e "$MENUS/.notes.txt.Ab12Cd" ]] || fail "a file that is not ours was swept"
tavrun_leave

finish editor_safety_test
