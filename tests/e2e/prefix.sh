# shellcheck shell=bash
# An installation of the build, laid out as the package lays it out, in a folder of the test's
# own: tavrun there reads ROOT/etc/tavren/tavrun.conf as its system file, so a test can set one
# without touching any other run.
#   make_prefix BIN_DIR ROOT
make_prefix() {
    local bin=$1 root=$2 program
    mkdir -p "$root/usr/bin" "$root/usr/libexec/tavren" "$root/usr/share/tavren" "$root/etc/tavren"
    # A link would not do: tavrun finds its installation from where its own file is.
    ln "$bin/tavrun" "$root/usr/bin/tavrun" 2>/dev/null || cp "$bin/tavrun" "$root/usr/bin/tavrun"
    for program in TAVREN TAVREN.OV3 TAVREN.OV4 TAVGEN COMMAND.COM tavsound; do
        if [ -e "$bin/$program" ]; then ln -s "$bin/$program" "$root/usr/libexec/tavren/$program"; fi
    done
    cp "$bin/../share/tavren/"* "$root/usr/share/tavren/"
}
