#!/bin/bash
# The menus in a locale that is not UTF-8, in a real terminal (tmux, 80 x 25): the frames hold no
# byte of UTF-8, the boxes come from the terminal's line-drawing set and show as boxes, the text
# reads in ASCII; in a Latin-1 locale letters outside ASCII are Latin-1 bytes; a UTF-8 locale gets
# UTF-8 as before.
#   bash tests/e2e/charset_test.sh BIN_DIR SOURCE_DIR
set -u

bin=$(cd "$1" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" charset

printf '%s\r\n' $'Caf\x82 Men\x81' 'Item one||NOSUCH|' 'Item two||NOSUCH|' > "$WORK/TAVREN.TMU"

# run NAME LOCALE: the menus in that locale, all they write recorded as the terminal got it (the
# program starts once the recording is in place), then the bar moved down and up.
# Each run has a tmux server of its own: a new one at once on a server that is just ending may
# find it gone.
base=$SOCKET
run() {
    tmux -L "$SOCKET" kill-server >/dev/null 2>&1
    SOCKET="$base-$1"
    tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
        "sleep 0.5; cd '$WORK' && env LC_ALL=$2 TERM=xterm-256color TAVPC='C=$WORK;pace=off;speaker=off' \
         '$bin/TAVREN'; sleep 60"
    tmux -L "$SOCKET" pipe-pane -o -t "$SESSION" "cat > '$WORK/$1.out'"
    expect "it to Dos" "the menus in $2"
    keys Down
    sleep 0.3
    keys Up
    sleep 0.3
}

has_byte_above_7f() { LC_ALL=C grep -q -P '[\x80-\xff]' "$1"; }

run ascii C
[[ -s "$WORK/ascii.out" ]] || fail "nothing recorded in the C locale"
if has_byte_above_7f "$WORK/ascii.out"; then fail "a byte outside ASCII reached a terminal in the C locale"; fi
grep -q $'\e(0' "$WORK/ascii.out" || fail "no line drawing from the terminal's set in the C locale"
screen | grep -q "Cafe Menu" || fail "the title in ASCII stand-ins"
# tmux marks the cells it took from the line-drawing set with SO and SI in its record.
tmux -L "$SOCKET" capture-pane -e -p -t "$SESSION" > "$WORK/ascii.cells"
if ! LC_ALL=C grep -q $'\016' "$WORK/ascii.cells" || ! grep -q "qqqk" "$WORK/ascii.cells"; then
    fail "the boxes are not line drawing in the C locale"
fi

run latin1 en_US.ISO-8859-1
LC_ALL=C grep -q $'Caf\xe9' "$WORK/latin1.out" || fail "no Latin-1 letter in a Latin-1 locale"
if LC_ALL=C grep -q $'\xc3\xa9' "$WORK/latin1.out"; then fail "UTF-8 in a Latin-1 locale"; fi

run utf8 C.UTF-8
LC_ALL=C grep -q $'\xe2\x95' "$WORK/utf8.out" || fail "no UTF-8 box drawing in a UTF-8 locale"
screen | grep -q "Café Menü" || fail "the title in a UTF-8 locale"

finish "charset"
