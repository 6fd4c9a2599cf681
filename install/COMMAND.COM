#!/bin/sh
# COMMAND.COM, the command interpreter of the menus ("Command shell"): the user's own login
# shell, as $SHELL names it or else the password entry, and /bin/sh where that is tavrun itself
# (the menus as a login shell) or nothing that runs.
shell=${SHELL:-}
if [ -z "$shell" ] || [ ! -x "$shell" ]; then
    shell=$(getent passwd "$(id -u)" | cut -d: -f7)
fi
case ${shell##*/} in
    '' | tavrun) shell=/bin/sh ;;
esac
[ -x "$shell" ] || shell=/bin/sh
exec "$shell" "$@"
