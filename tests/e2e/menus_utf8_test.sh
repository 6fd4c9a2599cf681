#!/usr/bin/env bash
# Menus in UTF-8 as Linux writes them, and in code page 437 as DOS does, through tavrun in a real
# terminal (tmux, 80 x 25, UTF-8): their characters on the screen, the editor writing what is typed
# in the file's encoding and all else byte for byte (also in full fields, and where Del or
# Backspace takes one of two stand-ins), a new menu made from a UTF-8 menu, and typed characters at
# the parameter prompt.
#   bash menus_utf8_test.sh BIN_DIR SOURCE_DIR
set -u
BIN_DIR=$(cd "$1" && pwd)

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" menus_utf8
export LC_ALL=C.UTF-8
MENUS="$WORK/menus"
on_failure() {
    echo "--- TAVREN.TMU:"
    od -c "$MENUS/TAVREN.TMU" 2>&1 | head -20
    echo "--- tavrun: $(cat "$WORK/rc" 2>/dev/null) $(cat "$WORK/err" 2>/dev/null)"
}
line() { sed -n "$1p" "$MENUS/${2:-TAVREN.TMU}"; }

FORM_HELP="Enter the function description that will appear in the menu."

mkdir -p "$MENUS" "$WORK/BIN"
# A program that notes its arguments, one a line.
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/args"\n' "$WORK" >"$WORK/BIN/ARGS"
chmod +x "$WORK/BIN/ARGS"

# 1. A UTF-8 menu shows its characters, one cell each; one that code page 437 lacks (the euro
#    sign) shows as a small square.
printf '%s\r\n' "Café Menü" "Thé|C:\\Café|TEA|" "€uro||EURO|" 'Args||D:\BIN\ARGS|?' >"$MENUS/TAVREN.TMU"
tavrun_start "export LANG=C.UTF-8;" --drive "D=$WORK"
expect "═ Café Menü ═" "the UTF-8 title"
expect "F1    ►Thé" "a UTF-8 item"
expect "F2     ■uro" "a character code page 437 lacks"

# 2. Typed letters go into a UTF-8 menu as UTF-8; every other line stays as it was.
cp "$MENUS/TAVREN.TMU" "$WORK/before"
keys S-F3
if wait_for "$FORM_HELP"; then
    expect "Thé" "the item title in the form"
    typed "é"
    wait_for "éThé" || fail "the typed é is not shown"
    typed "α"
    wait_for "éαThé" || fail "the typed α is not shown"
    keys Enter
    wait_for "F1    ►éαThé" || fail "the edited item is not shown"
    [[ "$(line 2)" == $'éαThé|C:\\Café|TEA||\r' ]] || fail "the edited line is not UTF-8: $(line 2 | od -c | head -3)"
    [[ "$(sed -n '1p;3,$p' "$MENUS/TAVREN.TMU")" == "$(sed -n '1p;3,$p' "$WORK/before")" ]] || fail "other lines changed"
else
    fail "Shift+F3 opened no item form"
fi

# 3. A delete keeps the other lines byte for byte, the euro sign too.
keys S-F2
wait_for "Do you want to delete" || fail "Shift+F2 asked nothing"
keys y
wait_for "F1    ►■uro" || fail "the menu after the delete"
[[ "$(cat "$MENUS/TAVREN.TMU")" == "$(sed -n '1p;3,$p' "$WORK/before")" ]] || fail "the delete changed other lines"

# 4. A new empty menu made from a UTF-8 menu is UTF-8: its title is the item's.
keys S-F4
if wait_for "$FORM_HELP"; then
    typed "Menü"
    keys Down Down
    typed "TAVREN"
    keys Enter
    wait_for "F1    ►Menü" || fail "the link item is not shown"
    [[ "$(line 1 TAV1.TMU)" == $'Menü\r' ]] || fail "the new menu is not UTF-8: $(od -c "$MENUS/TAV1.TMU" | head -2)"
    keys F1
    expect "═ Menü ═" "the new menu's title"
    keys Escape
    wait_gone "═ Menü ═" || fail "Esc did not leave the new menu"
else
    fail "Shift+F4 opened no item form"
fi

# 5. Typed characters at the parameter prompt reach the program as the user typed them (the
#    program writes nothing on the screen: the menus come back without the continue prompt).
keys F3
if wait_for "Enter parameter string - "; then
    typed "Müller αñ"
    wait_for "Müller αñ" || fail "the typed parameters are not shown"
    keys Enter
    wait_file "$WORK/args" || fail "the program did not run"
    [[ "$(cat "$WORK/args" 2>/dev/null)" == $'Müller\nαñ' ]] || fail "the program got: $(od -c "$WORK/args" | head -3)"
    wait_for "it to Dos" || fail "the menus did not come back"
else
    fail "the parameter prompt did not come"
fi
tavrun_leave

# 6. A code page 437 menu stays code page 437: its letters show as their glyphs, typed letters go
#    in as code page 437 bytes.
printf 'Caf\202\r\nTh\202||TEA|\r\n' >"$MENUS/TAVREN.TMU"
tavrun_start "export LANG=C.UTF-8;" --drive "D=$WORK"
expect "═ Café ═" "the code page 437 title"
keys S-F3
if wait_for "$FORM_HELP"; then
    typed "ü"
    keys Enter
    wait_for "F1    ►üThé" || fail "the edited item is not shown"
    [[ "$(od -An -c "$MENUS/TAVREN.TMU" | tr -s ' ')" == "$(printf 'Caf\202\r\n\201Th\202||TEA||\r\n' | od -An -c | tr -s ' ')" ]] ||
        fail "the code page 437 file did not stay code page 437: $(od -c "$MENUS/TAVREN.TMU" | head -3)"
else
    fail "Shift+F3 opened no item form"
fi
tavrun_leave

# 7. Characters code page 437 lacks keep their bytes however the edit moved them: a full title
#    and a full item field push out their last character, Del and Backspace each take the one
#    stand-in under or before the cursor, not another that looks the same.
printf '%s\r\n' "Ab — cdefghijklm" "Item — € 456789012345678901234|||" "a—€b||X|" "c—€d||X|" >"$MENUS/TAVREN.TMU"
tavrun_start "export LANG=C.UTF-8;"
expect "═ Ab ■ cdefghijklm ═" "a full title, its dash as the stand-in"
keys S-F1
if wait_for "Enter or modify the menu title."; then
    typed X
    keys Enter
    wait_for "═ XAb ■ cdefghijkl ═" || fail "the edited title is not shown"
    [[ "$(line 1)" == $'XAb — cdefghijkl\r' ]] || fail "the full title lost bytes: $(line 1 | od -c | head -3)"
else
    fail "Shift+F1 opened no title dialog"
fi
keys S-F3
if wait_for "$FORM_HELP"; then
    typed X
    keys Enter
    wait_for "F1    ►XItem ■ ■ 4567890123456789" || fail "the edited item is not shown"
    [[ "$(line 2)" == $'XItem — € 45678901234567890123||||\r' ]] ||
        fail "the full item field lost bytes: $(line 2 | od -c | head -3)"
else
    fail "Shift+F3 opened no item form"
fi
# After a change the menu is drawn anew, its bar on the first item: the item is n Down away.
for edit in "DC 1 a€b" "BSpace 2 c€d"; do
    read -r key down want <<<"$edit"
    for ((i = 0; i < down; i++)); do keys Down; done
    keys S-F3
    if wait_for "$FORM_HELP"; then
        [[ $key == BSpace ]] && keys Right
        keys Right "$key" Enter
        shown=${want^}  # its first letter is the hot letter, in upper case
        wait_for "F$((down + 1))     ${shown/€/■}" || fail "$key: the edited item is not shown"
        [[ "$(line $((down + 2)))" == "$want||X||"$'\r' ]] ||
            fail "$key took the wrong character: $(line $((down + 2)) | od -c | head -3)"
    else
        fail "Shift+F3 opened no item form for $key"
    fi
done
[[ "$(sed -n 1,4p "$MENUS/TAVREN.TMU" | wc -l)" == 4 ]] || fail "lines were lost"
tavrun_leave

finish menus_utf8_test
