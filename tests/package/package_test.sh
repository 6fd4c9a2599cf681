#!/bin/bash
# The Debian package, as an administrator gets it: built from this build (CPack), checked by
# lintian (no error; every warning that stays is one the README names), its dependencies those
# of what its binaries link, unpacked into a scratch root and run from there in a real terminal
# (tmux). Run as root on a machine without the package, it is also installed with dpkg -i: a
# new user whose login shell is tavrun logs in with su - and gets the locked menus, a user
# outside the locked group gets menus of their own; then it is purged and nothing is left.
# Whatever fails, the installation, the users and the group are removed again.
#   bash tests/package/package_test.sh BUILD_DIR SOURCE_DIR
set -u

build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$source/tests/e2e/lib.sh" package

for tool in cpack dpkg-deb dpkg-shlibdeps lintian file readelf; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (make test installs it when run as root)"
        exit 0
    fi
done

# 1. Build it.
if ! (cd "$WORK" && cpack -G DEB -B "$WORK/pkg" --config "$build/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1); then
    cat "$WORK/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi
deb=$(find "$WORK/pkg" -maxdepth 1 -name 'tavren-menus_*.deb' | head -n 1)
if [ -z "$deb" ]; then
    echo "FAIL: no package built"
    cat "$WORK/cpack.log"
    exit 1
fi
version=$(dpkg-deb -f "$deb" Version)
echo "built $(basename "$deb") (version $version)"

# 2. Lintian: no error, and each warning one the README gives a reason for.
lintian --tag-display-limit 0 "$deb" >"$WORK/lintian" 2>&1
if grep -q '^E:' "$WORK/lintian"; then fail "lintian reports errors: $(grep '^E:' "$WORK/lintian")"; fi
while IFS= read -r tag; do
    grep -qF -- "\`$tag\`" "$source/README.md" || fail "lintian warning $tag is not listed in the README"
done < <(sed -n 's/^W: [^ ]* \([a-z0-9-]*\).*/\1/p' "$WORK/lintian" | sort -u)
echo "lintian: $(grep -c '^E:' "$WORK/lintian") errors, $(grep -c '^W:' "$WORK/lintian") warnings"

# 3. The dependencies are what the binaries link: every library a binary needs comes from a
# package that Depends names.
depends=$(dpkg-deb -f "$deb" Depends)
dpkg-deb -x "$deb" "$WORK/root"
root=$WORK/root
while IFS= read -r -d '' file; do
    file "$file" | grep -q 'ELF' || continue
    for library in $(readelf -d "$file" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        path=$(ldconfig -p | awk -v l="$library" '$1 == l { print $NF; exit }')
        owner=$(dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1)
        if [ -z "$owner" ]; then
            owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -n 1 | cut -d: -f1)
        fi
        case ", $depends" in
            *", $owner "* | *", $owner,"* | *", $owner") ;;
            *) fail "${file#"$root"} needs $library ($owner), which Depends ($depends) does not name" ;;
        esac
    done
done < <(find "$root/usr/bin" "$root/usr/libexec" -type f -print0)
echo "Depends: $depends"

# 4. What is where, and the version in one place.
for path in usr/bin/tavrun usr/bin/tavgen usr/bin/tavview usr/libexec/tavren/TAVREN \
    usr/libexec/tavren/TAVREN.OV3 usr/libexec/tavren/TAVREN.OV4 usr/libexec/tavren/TAVGEN \
    usr/libexec/tavren/COMMAND.COM usr/libexec/tavren/tavsound usr/share/tavren/TAVREN.TMU \
    usr/share/tavren/TAVREN1.HLP usr/share/tavren/TAVGEN.TBL usr/share/man/man1/tavrun.1.gz \
    usr/share/man/man5/tavren-menus.5.gz usr/share/applications/tavren-menus.desktop \
    usr/share/doc/tavren-menus/copyright etc/tavren/tavrun.conf; do
    [ -e "$root/$path" ] || [ -L "$root/$path" ] || fail "the package lacks /$path"
done
grep -qx 'Terminal=true' "$root/usr/share/applications/tavren-menus.desktop" || fail "desktop entry: no Terminal=true"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$root/usr/share/applications/tavren-menus.desktop" || fail "desktop entry not valid"
fi
said=$("$root/usr/bin/tavrun" --version)
[ "$said" = "tavrun (Tavren Menus) $version" ] || fail "tavrun --version says '$said', the package $version"
help_width=$("$root/usr/bin/tavrun" --help | awk '{ if (length($0) > w) w = length($0) } END { print w }')
[ "$help_width" -lt 80 ] || fail "--help is $help_width columns wide"
for page in usr/share/man/man1/tavrun.1.gz usr/share/man/man5/tavren-menus.5.gz; do
    text=$(MANWIDTH=80 man -l "$root/$page" 2>"$WORK/man-err")
    if [ -z "$text" ] || [ -s "$WORK/man-err" ]; then fail "man -l $page: $(cat "$WORK/man-err")"; fi
done
# The defaults reach the host root by Z:, which C: mapped elsewhere does not change.
if grep -l 'C:\\USR' "$root"/usr/share/tavren/*.TMU; then fail "a default menu names C:"; fi

# 5. The menus from the scratch root, in a real terminal, as a new user starts them.
home=$WORK/home
mkdir -p "$home"
tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
    "env -i HOME='$home' PATH='/usr/bin:/bin' TERM=xterm-256color SHELL=/bin/sh bash -c \
     'export PS1=\"PKG-SH> \"; \"\$0\" --pace=off 2>\"$WORK/err\"; echo rc=\$? >\"$WORK/rc\"; sleep 60' '$root/usr/bin/tavrun'"
on_failure() { echo "tavrun: $(cat "$WORK/rc" 2>/dev/null) $(cat "$WORK/err" 2>/dev/null)"; }
expect "Main Menu" "the default menus from the scratch root"
keys F3
expect "Files and disks" "a sub-menu of the defaults"
keys F2
expect "Filesystem" "Disk space ran df"
expect "Press any Key to continue" "prompt after df"
keys x
# A fresh start after every program: the root menu.
expect "it to Dos" "back at the root"
# "Command shell" is the user's own shell, through COMMAND.COM.
keys F1
expect "PKG-SH>" "the user's shell from Command shell"
keys "exit" Enter
expect "Press any Key to continue" "prompt after the shell"
keys x
expect "it to Dos" "the root after the shell"
# Every item the copied defaults offer has its program: Calendar only where cal is.
menus=$home/.local/share/tavren
if command -v cal >/dev/null 2>&1; then want=1; else want=0; fi
[ "$(grep -c 'Calendar' "$menus/TAVPROG.TMU")" = "$want" ] || fail "Calendar offered: $(grep -c Calendar "$menus/TAVPROG.TMU"), cal there: $want"
keys Escape
wait_file "$WORK/rc" || fail "tavrun did not end"
[ "$(cat "$WORK/rc")" = "rc=0" ] || fail "tavrun ended with $(cat "$WORK/rc")"
tmux -L "$SOCKET" kill-server >/dev/null 2>&1
echo "the menus ran from the scratch root"

# 6. Installed for real: only as root, and only where no such package is installed already.
if [ "$(id -u)" != 0 ]; then
    echo "not root: the installation with dpkg -i is left out"
    finish "package test"
    exit 0
fi
if dpkg-query -W -f='${Status}' tavren-menus 2>/dev/null | grep -q 'ok installed'; then
    echo "tavren-menus is installed on this machine already: the installation test leaves it alone"
    finish "package test"
    exit 0
fi
for tool in useradd userdel groupadd groupdel chsh su; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "skipped the installation: $tool is missing"
        finish "package test"
        exit 0
    }
done

suffix=$$
locked_user=tavlock$suffix
own_user=tavown$suffix
group=tavgrp$suffix
installed=0
# dpkg waits for no other dpkg: another installation at the same moment is waited out.
dpkg_retry() {
    local _
    for _ in $(seq 1 120); do
        if dpkg "$@" >"$WORK/dpkg.log" 2>&1; then return 0; fi
        grep -q 'lock' "$WORK/dpkg.log" || break
        sleep 1
    done
    cat "$WORK/dpkg.log"
    return 1
}
install_cleanup() {
    tmux -L "$SOCKET" kill-server >/dev/null 2>&1
    for user in "$locked_user" "$own_user"; do
        if id "$user" >/dev/null 2>&1; then
            pkill -KILL -u "$user" 2>/dev/null
            userdel -r "$user" >/dev/null 2>&1
        fi
    done
    getent group "$group" >/dev/null && groupdel "$group"
    if [ "$installed" = 1 ]; then
        rm -rf /etc/tavren/menus
        dpkg_retry --purge tavren-menus >/dev/null
    fi
    e2e_cleanup
}
trap install_cleanup EXIT

dpkg_retry -i "$deb" || fail "dpkg -i"
installed=1
dpkg -L tavren-menus >"$WORK/files"
grep -qx '/usr/bin/tavrun' /etc/shells || fail "/etc/shells does not list /usr/bin/tavrun"
[ "$(tavrun --version)" = "tavrun (Tavren Menus) $(dpkg-query -W -f='${Version}' tavren-menus)" ] ||
    fail "tavrun --version does not match the installed package"
# man shows both pages, unless this machine keeps no manual pages at all (container images).
if grep -rqs 'path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg.d; then
    echo "this machine installs no manual pages (dpkg path-exclude): man left out"
else
    for page in "1 tavrun" "5 tavren-menus"; do
        # shellcheck disable=SC2086 # section and name
        MANWIDTH=80 man $page 2>/dev/null | grep -q 'Tavren' || fail "man $page shows nothing"
    done
fi

# The administrator's five lines: the menus for everybody, locked for one group.
cp -r /usr/share/tavren /etc/tavren/menus
printf '%s\r\n' "Locked Menu" 'Shell||Z:\BIN\SH|*' "Date||Z:\\BIN\\DATE|" >/etc/tavren/menus/TAVREN.TMU
groupadd "$group"
printf 'menus = /etc/tavren/menus\nlocked = yes\nlocked-group = %s\n' "$group" >/etc/tavren/tavrun.conf
useradd -m -G "$group" "$locked_user"
useradd -m "$own_user"
chsh -s /usr/bin/tavrun "$locked_user"
chsh -s /usr/bin/tavrun "$own_user"

login() {  # user
    tmux -L "$SOCKET" kill-server >/dev/null 2>&1
    rm -f "$WORK/su-rc"
    tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
        "env TERM=xterm-256color su - '$1'; echo su-rc=\$? >'$WORK/su-rc'; sleep 60"
}
gone() {  # user: no process of the user is left
    local _
    for _ in $(seq 1 100); do
        pgrep -u "$1" >/dev/null || return 0
        sleep 0.1
    done
    return 1
}

login "$locked_user"
expect "Locked Menu" "the locked menus at the login of $locked_user"
keys F1
expect "The menus are locked - no command shell!" "a shell item refused"
keys Escape
wait_gone "The menus are locked" || fail "the message box stayed"
keys C-z
keys S-F2
keys F2
expect "Press any Key to continue" "the administrator's item runs"
keys x
expect "Locked Menu" "the menus after the item"
# Leaving the root menu ends the login.
keys Escape
wait_file "$WORK/su-rc" || fail "the login did not end"
[ "$(cat "$WORK/su-rc" 2>/dev/null)" = "su-rc=0" ] || fail "the login ended with $(cat "$WORK/su-rc" 2>/dev/null)"
gone "$locked_user" || fail "processes of $locked_user left after the login"
# A command for the locked user's shell (ssh host COMMAND, su -c) is refused.
out=$(su - "$locked_user" -c 'echo ESCAPED' 2>"$WORK/su-err")
rc=$?
if [ "$rc" != 1 ] || [ -n "$out" ]; then fail "su -c for the locked user: exit $rc, '$out', $(cat "$WORK/su-err")"; fi
# A hang-up ends the login and everything in it.
login "$locked_user"
expect "Locked Menu" "the locked menus again"
tmux -L "$SOCKET" kill-server >/dev/null 2>&1
gone "$locked_user" || fail "processes of $locked_user left after the hang-up: $(pgrep -a -u "$locked_user")"
echo "the locked user got the locked menus, no command, and a clean end"

# Outside the group: menus of one's own, from the defaults, and -c runs.
login "$own_user"
expect "Main Menu" "own menus at the login of $own_user"
keys Escape
wait_file "$WORK/su-rc" || fail "the login of $own_user did not end"
[ -f "/home/$own_user/.local/share/tavren/TAVREN.TMU" ] || fail "no menu directory of $own_user's own"
[ "$(su - "$own_user" -c 'echo through-sh' 2>/dev/null)" = "through-sh" ] || fail "su -c for $own_user"
gone "$own_user" || fail "processes of $own_user left"
echo "a user outside the group got menus of their own"

# Purged: nothing of the package is left.
tmux -L "$SOCKET" kill-server >/dev/null 2>&1
userdel -r "$locked_user" >/dev/null 2>&1
userdel -r "$own_user" >/dev/null 2>&1
groupdel "$group"
rm -rf /etc/tavren/menus
dpkg_retry --purge tavren-menus || fail "dpkg --purge"
installed=0
while IFS= read -r path; do
    [ "$path" = "/." ] && continue
    if [ -e "$path" ] || [ -L "$path" ]; then
        # Directories the system shares (/usr/bin ...) stay, as they should.
        if [ -d "$path" ] && ! [ -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then continue; fi
        fail "left after the purge: $path"
    fi
done <"$WORK/files"
[ -e /etc/tavren ] && fail "left after the purge: /etc/tavren"
grep -q tavrun /etc/shells && fail "/etc/shells still lists tavrun"
echo "purged: nothing left behind"

finish "package test"
