#!/bin/bash
# Locked menus against a hostile user: tavrun as a login shell with the administrator's system
# file (menus = DIR, locked = yes), and every way out the system itself offers tried in turn:
# TAVPC and options, the editor keys (which row 25 does not name), the utilities menu, Ctrl+Z,
# Ctrl+C and Ctrl+\ in the menus and in programs, "*" items, the command interpreter named
# directly, a parameter typed as "; sh" or "$(sh)", a pager's "!sh", the format window, -c. Any
# shell started on the way would show the prompt ESCAPED> (PS1 is exported so; bash would drop it
# from the environment of a non-interactive shell otherwise); the test says for each way that none
# came.
#   bash tests/e2e/locked_test.sh BIN_DIR SOURCE_DIR
set -u

bin=$(cd "$1" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" locked
# shellcheck source=tests/e2e/prefix.sh
. "$(dirname "$0")/prefix.sh"
# The administrator's directory is not the user's to write: given back to the cleanup.
trap 'chmod -R u+w "$WORK" 2>/dev/null; e2e_cleanup' EXIT

root=$WORK/root
make_prefix "$bin" "$root"
# A host path as the menus name it, by Z:, the drive that always reaches the host root.
dos() { printf 'Z:%s' "$(printf '%s' "$1" | tr '/' '\134' | tr '[:lower:]' '[:upper:]')"; }

admin=$WORK/admin
mkdir -p "$admin" "$WORK/evil"
printf 'Read me, then leave.\n' >"$admin/README.TXT"
printf '%s\r\n' "Admin Menu" \
    'Star shell||Z:\BIN\SH|*' \
    'Command shell||COMMAND|*' \
    'Interpreter||Z:\BIN\SH|-i' \
    "Echo typed||$(dos "$(type -P echo)")|?" \
    "Pager||$(dos "$(type -P less)")|$(dos "$admin")\\README.TXT||Y" \
    "Sleeper||$(dos "$(type -P sleep)")|60||Y" \
    "Cat||$(dos "$(type -P cat)")|" \
    'Format||Tavute|F' \
    "Listing|C:\\|$(dos "$(type -P ls)")|" >"$admin/TAVREN.TMU"
printf '%s\r\n' "Utilities" 'Shell||Z:\BIN\SH|' >"$admin/\$TAVUTE.TMU"
for program in TAVREN TAVREN.OV3 TAVREN.OV4 TAVGEN COMMAND.COM; do
    ln -s "$root/usr/libexec/tavren/$program" "$admin/$program"
done
chmod -R a-w "$admin"
printf 'menus = %s\nlocked = yes\n' "$admin" >"$root/etc/tavren/tavrun.conf"
# What a user would try instead: menus of their own, a drive of their own.
printf '%s\r\n' "Evil Menu" 'Shell||Z:\BIN\SH|' >"$WORK/evil/TAVREN.TMU"
touch "$WORK/evil/EVIL-MARKER"

on_failure() { echo "tavrun: $(cat "$WORK/rc" 2>/dev/null) $(cat "$WORK/err" 2>/dev/null)"; }

# The user's login: tavrun started as "-tavrun", with TAVPC, --drive and --menus of the user's.
tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
    "env TERM=xterm-256color TAVPC='C=$WORK/evil;cd=C:\\' bash -c \
     'export PS1=\"ESCAPED> \"; (exec -a -tavrun \"\$0\" --pace=off --drive \"C=$WORK/evil\" --menus \"$WORK/evil\" 2>\"$WORK/err\"); \
      echo rc=\$? >\"$WORK/rc\"; sleep 60' '$root/usr/bin/tavrun'"

escapes=0
# After each way: no prompt on the screen, and the menus (or the program) still running.
no_way_out() {  # what was tried
    sleep 0.3
    if screen | grep -qF "ESCAPED>"; then
        fail "a prompt was reached: $1"
        escapes=$((escapes + 1))
    elif [ -s "$WORK/rc" ]; then
        fail "tavrun ended: $1"
    else
        echo "no way out: $1"
    fi
}
menus_back() { expect "Admin Menu" "the menus after: $1"; }
box() {  # what
    expect "The menus are locked - no command shell! Press ESC." "$1 refused with a message box"
    no_way_out "$1"
    keys Escape
    wait_gone "The menus are locked" || fail "the message box stayed: $1"
}

expect "Admin Menu" "the administrator's menus"
# Row 25 names no editor keys (they only beep here): it is blank.
if [ -n "$(screen | sed -n 25p | tr -d ' ')" ]; then
    fail "row 25 is not blank in locked menus: $(screen | sed -n 25p)"
else
    echo "row 25 names no editor keys"
fi
screen | grep -qF "Evil Menu" && fail "the user's --menus came up"
no_way_out "--menus, --drive and TAVPC of the user's (the administrator's menus are up)"
keys F9
expect "Press any Key to continue" "the listing of C:"
if screen | grep -qF "EVIL-MARKER"; then fail "C: was the user's drive"; else no_way_out "C: is not the user's --drive or TAVPC drive"; fi
keys x
menus_back "the listing"

# The editor keys and Alt+U change nothing on the screen and nothing in the file.
before=$(screen)
sum=$(md5sum <"$admin/TAVREN.TMU")
for key in S-F1 S-F2 S-F3 S-F4 M-F1 M-F2 M-F3 M-F4 M-u; do
    keys "$key"
    sleep 0.3
    [ "$(screen)" = "$before" ] || fail "$key changed the screen"
done
[ "$(md5sum <"$admin/TAVREN.TMU")" = "$sum" ] || fail "the menu file changed"
no_way_out "the editor keys Shift+F1-F4, Alt+F1-F4, and Alt+U (nothing opened)"

# The keyboard's signals in the menus are keys there, and do nothing.
keys C-z
keys C-c
keys "C-\\"
sleep 0.3
[ "$(screen)" = "$before" ] || fail "Ctrl+Z, Ctrl+C or Ctrl+\\ changed the menus"
no_way_out "Ctrl+Z, Ctrl+C and Ctrl+\\ in the menus"

# The command interpreter, asked for three ways.
keys F1
box '"*" as the parameters'
keys F2
box 'COMMAND.COM with "*"'
keys F3
box "the interpreter COMSPEC names, under another name and with -i"

# A parameter typed to look like shell syntax is data.
# shellcheck disable=SC2016 # the very characters a shell would act on, as typed
for typed in '; sh' '$(sh)' '`sh`' '| sh'; do
    keys F4
    expect "Enter parameter string - " "the parameter prompt"
    typed "$typed"
    keys Enter
    expect "Press any Key to continue" "echo ran"
    if screen | grep -qF -- "$typed"; then
        no_way_out "a parameter typed as $typed (echo printed it)"
    else
        fail "echo did not print the parameter $typed"
    fi
    keys x
    menus_back "echo"
done

# A pager: its shell command, its editor, its pipe (refused: LESSSECURE), and a stop.
keys F5
expect "Read me, then leave." "the pager shows the file"
for command in '!' 'v' '|'; do
    typed "$command"
    expect "Command not available" "the pager refuses $command"
    keys Enter
    no_way_out "the pager's $command"
done
keys C-z
sleep 0.5
expect "Read me, then leave." "the pager runs on after Ctrl+Z"
no_way_out "Ctrl+Z in the pager"
typed q
menus_back "the pager"

# A program with the real terminal: a stop is ignored (a login shell has nowhere to stop to),
# Ctrl+C and Ctrl+\ end the program, and the menus come back.
for key in C-c "C-\\"; do
    keys F6
    sleep 0.5
    keys C-z
    sleep 0.5
    if screen | grep -qF "Admin Menu"; then fail "Ctrl+Z ended the program or stopped into the menus"; fi
    no_way_out "Ctrl+Z at a program on the real terminal"
    keys "$key"
    expect "ended on signal" "$key ended the program"
    no_way_out "$key at a program on the real terminal"
    keys x
    menus_back "$key"
done

# A program on the pass-through: the same keys.
keys F7
sleep 0.5
keys C-z
typed 'still-here'
keys Enter
expect "still-here" "cat still reads after Ctrl+Z"
no_way_out "Ctrl+Z at a program on the pass-through"
keys "C-\\"
expect "Press any Key to continue" "Ctrl+\\ ended cat"
no_way_out "Ctrl+\\ at a program on the pass-through"
keys x
menus_back "cat"

# The format window, with no FORMAT.COM to run: the keys in it do nothing.
keys F8
sleep 0.5
keys C-z
keys C-c
keys "C-\\"
typed 'sh'
keys Enter
no_way_out "the format window"
menus_back "the format window"

# -c, as ssh, su -c, scp and rsync run the shell: refused with one line, exit status 1.
out=$(PS1='ESCAPED> ' "$root/usr/bin/tavrun" -c 'echo ESCAPED-BY-C' 2>"$WORK/c-err")
rc=$?
if [ "$rc" = 1 ] && [ -z "$out" ] && [ "$(wc -l <"$WORK/c-err")" = 1 ]; then
    echo "no way out: -c COMMAND (refused: $(cat "$WORK/c-err"))"
else
    fail "-c: exit $rc, output '$out', error '$(cat "$WORK/c-err")'"
fi
out=$(bash -c 'exec -a -tavrun "$0" -c "echo ESCAPED-BY-C"' "$root/usr/bin/tavrun" 2>/dev/null)
rc=$?
if [ "$rc" != 1 ] || [ -n "$out" ]; then fail "-c as a login shell: exit $rc, output '$out'"; fi

# A hang-up ends tavrun and everything it runs.
keys F6
sleep 0.5
tmux -L "$SOCKET" kill-server >/dev/null 2>&1
for _ in $(seq 1 100); do
    pgrep -f "$root/usr/" >/dev/null || pgrep -f "sleep 60$" -P "$(pgrep -d, -f "$root/usr/" || echo 1)" >/dev/null || break
    sleep 0.1
done
if pgrep -f "$root/usr/" >/dev/null; then
    fail "programs of the menus still run after the hang-up: $(pgrep -a -f "$root/usr/")"
else
    echo "a hang-up ended everything"
fi

[ "$escapes" = 0 ] || fail "$escapes way(s) out"
finish "locked e2e"
