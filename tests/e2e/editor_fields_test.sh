#!/usr/bin/env bash
# What the user sees of long texts in the editor and the menus, through tavrun in a real terminal
# (tmux, 80 x 25): a field longer than its box scrolls sideways inside the box, a title wider than
# the menu frame is cut to it, and a paste into a full field beeps once, not once a character.
#   bash editor_fields_test.sh BIN_DIR SOURCE_DIR
set -u
BIN_DIR=$(cd "$1" && pwd)

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" editor_fields
MENUS="$WORK/menus"
SOUND="$WORK/sound.wav"
on_failure() {
    echo "--- TAVREN.TMU:"
    head -c 600 "$MENUS/TAVREN.TMU" 2>&1
    echo "--- tavrun: $(cat "$WORK/rc" 2>/dev/null) $(cat "$WORK/err" 2>/dev/null)"
}
export LC_ALL=C.UTF-8  # the screen's rows are cut by characters, not bytes
row() { screen | sed -n "$1p"; }  # one row of the screen
cells() {  # row first last: those columns of the row
    local r
    r=$(row "$1")
    printf '%s' "${r:$(($2 - 1)):$(($3 - $2 + 1))}"
}

FORM_HELP="Enter the function description that will appear in the menu."
PARAM_HELP="Enter the parameter string to be passed to the command."
TITLE_HELP="Enter or modify the menu title."

mkdir -p "$MENUS"

# Texts whose every part can be told apart: "a123456789b123456789c..." up to `length` characters.
marked() {
    local text="" i=0 letters=abcdefghijklmnopqrstuvwxyz
    while ((${#text} < $1)); do
        text+="${letters:i%26:1}123456789"
        i=$((i + 1))
    done
    printf '%s' "${text:0:$1}"
}
params=$(marked 120)
title=$(marked 50)
item=$(marked 250)
printf '%s\r\n' "$title" "Long||CMD|$params" "Full||CMD|" "$item" >"$MENUS/TAVREN.TMU"
cp "$MENUS/TAVREN.TMU" "$WORK/before"

tavrun_start "export TAVPC='wav=$SOUND';"
# The dialog's cells: rows 6 to 15, columns 44 to 75; field 4 on row 13 from column 45.

# 1. A title wider than the menu frame is cut to it: the frame's corners stay, the row above and
#    the columns left of the window are the backdrop's.
top=$(row 4)
[[ "${top:3:1}" == "╔" && "${top:39:1}" == "╗" ]] || fail "the top edge of the menu frame is broken: '$top'"
[[ "$top" == *" ${title:0:33} "* ]] || fail "the title is not shown cut to the frame: '$top'"
[[ "$(row 3)" == "$(printf '░%.0s' $(seq 1 80))" ]] || fail "the title ran onto the row above: '$(row 3)'"

# 2. A parameter string of 120 characters shows in its 30 cells, the labels stay; Right walks it
#    to its end, which comes into sight.
keys S-F3
if wait_for "$FORM_HELP"; then
    keys Down Down Down
    wait_for "$PARAM_HELP" || fail "Down did not reach the parameters"
    wait_for "Prompt for parameters?" || fail "the question under the parameters is not shown"
    [[ "$(cells 13 45 74)" == "${params:0:30}" ]] || fail "the parameters do not show their start in the field: '$(row 13)'"
    [[ "$(cells 13 75 80)" != *"${params:30:3}"* ]] || fail "the parameters run behind the field: '$(row 13)'"
    [[ "$(cells 12 45 55)" == "Parameters:" ]] || fail "the label above the field is gone: '$(row 12)'"
    keys -N 120 Right
    wait_for "${params:90:30}" || fail "the end of the parameters did not come into sight"
    [[ "$(cells 13 45 74)" == "${params:90:30}" ]] || fail "the field does not end with the text's end: '$(row 13)'"
    [[ "$(cells 14 45 66)" == "Prompt for parameters?" ]] || fail "the question was overwritten: '$(row 14)'"
    keys Escape
    wait_gone "$PARAM_HELP" || fail "Esc did not end the form"
else
    fail "Shift+F3 opened no item form"
fi

# 3. The long title in its 16 cells of the title dialog, and its end reached with Right.
keys S-F1
if wait_for "$TITLE_HELP"; then
    [[ "$(cells 8 52 68)" == "${title:0:16} " ]] || fail "the title does not show its start in the field: '$(row 8)'"
    keys -N 50 Right
    wait_for "${title:35:15}" || fail "the end of the title did not come into sight"
    keys Escape
    wait_gone "$TITLE_HELP" || fail "Esc did not end the title dialog"
else
    fail "Shift+F1 opened no title dialog"
fi
cmp -s "$MENUS/TAVREN.TMU" "$WORK/before" || fail "looking at the long fields changed the file"

# 4. A paste into an item title that is full (250 characters and 60 pasted: 55 find no room): one
#    beep for the burst of refused keys, where each once beeped for 100 ms. The speaker writes a WAV
#    file here (8 bits, 22050 a second): its bytes off the middle value are the tone's samples.
keys Down Down
wait_for "F3    ►A1" || fail "the bar did not reach the full item"
rm -f "$SOUND"
keys S-F3
if wait_for "$FORM_HELP"; then
    typed "$(printf 'x%.0s' $(seq 1 60))"
    wait_for "xxxxxa1234" || fail "the first characters of the paste were not typed"
    keys Enter
    wait_gone "$FORM_HELP" 60 || fail "Enter did not end the form"
    [[ "$(sed -n 4p "$MENUS/TAVREN.TMU")" == "xxxxx${item}||||"$'\r' ]] || fail "the full title after the paste: $(sed -n 4p "$MENUS/TAVREN.TMU" | head -c 40)"
    samples=$(tail -c +45 "$SOUND" 2>/dev/null | tr -d '\200' | wc -c)
    # 100 ms of tone are 2205 samples: one beep, perhaps two or three where the keys came in parts.
    ((samples > 0)) || fail "no beep at all for the refused keys"
    ((samples < 5 * 2205)) || fail "the refused keys beeped $((samples / 2205)) times 100 ms"
else
    fail "Shift+F3 opened no item form on the full item"
fi

tavrun_leave

finish editor_fields_test
