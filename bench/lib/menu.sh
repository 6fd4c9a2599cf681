# shellcheck shell=sh
# The menu the shell benches show, beside their peers: ten items, as the shell's menu file in
# folder $1, and as dialog's and whiptail's arguments (quoted) on standard output.
#   . bench/lib/menu.sh; MENU_ARGS=$(ten_item_menu DIR)
ten_item_menu() {
    items="One Two Three Four Five Six Seven Eight Nine Ten"
    {
        printf 'Main\r\n'
        for item in $items; do printf 'Item %s||%s|\r\n' "$item" "$(echo "$item" | tr '[:lower:]' '[:upper:]')"; done
    } >"$1/TAVREN.TMU"
    n=0
    for item in $items; do
        n=$((n + 1))
        printf "'%s' 'Item %s' " "$n" "$item"
    done
}
