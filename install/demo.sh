#!/bin/sh
# Lays out a demo installation in BUILD_DIR/demo and starts the menus there in this terminal.
# Drive D: is the demo folder; C: stays the host root.
#   sh install/demo.sh build/release
set -e

build=${1:-build/release}
source=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "$build/bin" && pwd)
demo=$(cd "$build" && pwd)/demo

if [ ! -x "$bin/tavrun" ] || [ ! -x "$bin/TAVREN" ]; then
    echo "demo: build first (tavrun and TAVREN are missing in $bin)" >&2
    exit 1
fi

mkdir -p "$demo/BIN" "$demo/DOCS" "$demo/WORK"

# The programs under their own names, beside the menus (tavrun links them too; this keeps the
# demo pointing at this build).
for program in TAVREN TAVREN.OV3 TAVREN.OV4 TAVGEN; do
    if [ -x "$bin/$program" ]; then ln -sf "$bin/$program" "$demo/$program"; fi
done
for file in "$source"/install/*.HLP "$source"/install/TAVGEN.TBL; do
    if [ -f "$file" ]; then ln -sf "$file" "$demo/"; fi
done

# The utilities menu (Alt+U) is a menu like the others: the demo's own copy.
[ -f "$demo/\$TAVUTE.TMU" ] || cp "$source/install/\$TAVUTE.TMU" "$demo/"

# Host programs the menus run, as D:\BIN\NAME.EXE.
link() {
    name=$1
    shift
    for candidate in "$@"; do
        # The program file, never a shell built-in of the same name.
        for dir in $(echo "$PATH" | tr ':' ' ') /usr/bin /bin; do
            if [ -f "$dir/$candidate" ] && [ -x "$dir/$candidate" ]; then
                ln -sf "$dir/$candidate" "$demo/BIN/$name"
                return 0
            fi
        done
    done
    rm -f "$demo/BIN/$name"
}
link SH sh
link VI vi vim nano ed
link TOP top
link LS ls
link DF df
link CAL cal ncal date
link ENV env

# Something to look at and to edit.
printf 'Welcome to the Tavren demo.\nThese files live in D:\\DOCS (%s/DOCS).\n' "$demo" > "$demo/DOCS/README.TXT"
[ -f "$demo/DOCS/NOTES.TXT" ] || printf 'Notes\n=====\n\nEdit me from the menus.\n' > "$demo/DOCS/NOTES.TXT"
printf 'A file in D:\\WORK.\n' > "$demo/WORK/TODO.TXT"
# A batch file: the launcher runs it with the host shell (COMSPEC).
cat > "$demo/DOCS/HELLO.BAT" <<'BAT'
echo "Hello from HELLO.BAT, running in $(pwd)"
echo "Its arguments: $*"
ls -l
BAT

menu() {
    file=$1
    shift
    printf '%s\r\n' "$@" > "$demo/$file"
}
menu TAVREN.TMU "Tavren Demo" \
    'Command shell|D:\WORK|D:\BIN\SH|*' \
    'Edit a text file|D:\DOCS|D:\BIN\VI|{*.TXT}||Y' \
    'Text editor|D:\DOCS|D:\BIN\VI|NOTES.TXT||Y' \
    'Process viewer||D:\BIN\TOP|||Y' \
    'List a directory|D:\DOCS|D:\BIN\LS|?' \
    'Batch file|D:\DOCS|HELLO|first second' \
    'More programs||TAVREN|DEMO2.TMU'
menu DEMO2.TMU "More programs" \
    'Host root listing|C:\|D:\BIN\LS|-l' \
    'Disk space|D:\|D:\BIN\DF|-h .' \
    'Calendar||D:\BIN\CAL|' \
    'Environment|D:\WORK|D:\BIN\ENV|' \
    'Missing program||NOSUCH|'

exec "$bin/tavrun" --drive "D=$demo" --menus "$demo"
