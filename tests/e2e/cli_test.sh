#!/bin/bash
# tavrun's command line as a shell and an administrator meet it: --version and --help, -c through
# /bin/sh (as a login shell too), a drive mapped to nothing or to a file, a trace path too long and
# a --menus with a typo refused with one line each (the typo's fits the terminal's row, and nothing
# is made), a system file tavrun cannot understand stopping it with one line.
#   bash tests/e2e/cli_test.sh BIN_DIR SOURCE_DIR
set -u

bin=$(cd "$1" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" cli
# shellcheck source=tests/e2e/prefix.sh
. "$(dirname "$0")/prefix.sh"

root=$WORK/root
make_prefix "$bin" "$root"
tavrun=$root/usr/bin/tavrun

# One line on standard error and the exit status, of a run in a real terminal.
run_in_terminal() {  # arguments...
    rm -f "$WORK/rc" "$WORK/err"
    new_server
    tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
        "env TERM=xterm-256color '$tavrun' $* 2>'$WORK/err'; echo \$? >'$WORK/rc'; sleep 30"
    wait_file "$WORK/rc" || fail "tavrun $* did not end"
}
one_line() {  # what, expected status, expected text
    if [ "$(cat "$WORK/rc" 2>/dev/null)" = "$2" ] && [ "$(wc -l <"$WORK/err")" = 1 ] &&
        grep -qF -- "$3" "$WORK/err"; then
        echo "$1: $(cat "$WORK/err")"
    else
        fail "$1: exit $(cat "$WORK/rc" 2>/dev/null), said: $(cat "$WORK/err" 2>/dev/null)"
    fi
}

[ "$("$tavrun" --version)" = "tavrun (Tavren Menus) $(sed -n 's/^project(TavrenMenus VERSION \([0-9.]*\).*/\1/p' "$2/CMakeLists.txt")" ] ||
    fail "--version: $("$tavrun" --version)"
width=$("$tavrun" --help | awk '{ if (length($0) > w) w = length($0) } END { print w }')
[ "$width" -lt 80 ] || fail "--help is $width columns wide"

# -c as sh -c: the command, its $0 and $1, its exit status; as a login shell too.
# shellcheck disable=SC2016 # for the shell that -c runs to expand
out=$("$tavrun" -c 'echo "$0 $1 $(echo nested)"; exit 3' zero one)
rc=$?
if [ "$out" != "zero one nested" ] || [ "$rc" != 3 ]; then fail "-c: '$out', exit $rc"; fi
out=$(bash -c 'exec -a -tavrun "$0" -c "echo login-c"' "$tavrun")
[ "$out" = "login-c" ] || fail "-c as a login shell: '$out'"

# A drive mapped to nothing, or to a file, on the command line and in TAVPC.
run_in_terminal --drive C=/nonexistent/dir
one_line "--drive C=/nonexistent/dir" 2 "no such directory"
echo "a file" >"$WORK/plain"
run_in_terminal --drive "C=$WORK/plain"
one_line "--drive C=FILE" 2 "--drive C=$WORK/plain: not a directory"
rm -f "$WORK/rc"
new_server
tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
    "env TERM=xterm-256color TAVPC='D=/nonexistent/dir' '$tavrun' 2>'$WORK/err'; echo \$? >'$WORK/rc'; sleep 30"
wait_file "$WORK/rc" || fail "tavrun with a bad TAVPC did not end"
one_line "TAVPC=D=/nonexistent/dir" 1 "no such directory"

# A trace file whose path no machine can hold: refused where it was given, before anything starts.
long=/tmp/$(printf 'x%.0s' {1..1100})
"$tavrun" --trace "$long" >"$WORK/out" 2>"$WORK/err"
echo $? >"$WORK/rc"
one_line "--trace with a path too long" 2 "path too long (1105 bytes, at most 1023)"

# --menus with a typo on the way: nothing is made.
mkdir -p "$WORK/home"
run_in_terminal --menus "$WORK/home/mnues/tavren"
one_line "--menus with a typo" 1 "no such directory $WORK/home/mnues"
# One line as the terminal shows it, too: it fits the row instead of wrapping into two.
width=$(awk '{ if (length($0) > w) w = length($0) } END { print w }' "$WORK/err")
((width <= 80)) || fail "--menus with a typo: a line of $width columns"
[ -e "$WORK/home/mnues" ] && fail "--menus made $WORK/home/mnues"

# A system file tavrun cannot understand stops it, -c included, with the line that says why.
printf 'menus = /srv\nlock = yes\n' >"$root/etc/tavren/tavrun.conf"
run_in_terminal
one_line "a typo in the system file" 1 "tavrun.conf: line 2: unknown setting 'lock'"
"$tavrun" -c 'echo ran' >"$WORK/out" 2>"$WORK/err"
rc=$?
if [ "$rc" != 1 ] || [ -s "$WORK/out" ] || [ "$(wc -l <"$WORK/err")" != 1 ]; then
    fail "-c with a bad system file: exit $rc"
fi
# Locked menus in a directory this user may write are no lock (root may write anything).
mkdir -p "$WORK/open"
printf 'menus = %s\nlocked = yes\n' "$WORK/open" >"$root/etc/tavren/tavrun.conf"
printf 'Open\r\n' >"$WORK/open/TAVREN.TMU"
if [ "$(id -u)" != 0 ]; then
    run_in_terminal
    one_line "locked menus in a directory the user may write" 1 "you may change the menu directory"
fi

finish "cli e2e"
