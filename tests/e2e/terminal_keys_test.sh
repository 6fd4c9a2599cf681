#!/usr/bin/env bash
# Every key the programs use, as each terminal sends it (terminal_keys.tsv: xterm, rxvt-unicode,
# st, GNU screen, the Linux console), typed into the help viewer running under that TERM in tmux:
# the trace must show the BIOS key word of the table for each, in order; Esc ends the viewer.
#   bash terminal_keys_test.sh BIN_DIR SOURCE_DIR
set -u
BIN_DIR=$(cd "$1" && pwd)
TABLE="$(dirname "$0")/terminal_keys.tsv"

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" terminalkeys
printf 'A page to look at.\r\n' >"$WORK/PAGE.TXT"

total=0
for term in $(grep -v '^#' "$TABLE" | cut -f1 | uniq); do
    trace="$WORK/trace-$term"
    # Under TERM=screen the viewer must take the terminal for GNU screen, not for this tmux.
    fresh_session "cd '$WORK' && env -u TMUX TERM=$term TAVPC='trace=$trace;speaker=off;pace=off' \
         '$BIN_DIR/TAVREN.OV3' PAGE.TXT; echo \"rc=\$?\" >'$WORK/rc-$term'; sleep 60"
    if ! wait_for "A page to look at."; then
        fail "$term: the viewer did not start"
        continue
    fi
    expected=()
    names=()
    last_bytes=""
    sent=0
    while IFS=$'\t' read -r row_term key bytes word; do
        [[ "$row_term" == "$term" ]] || continue
        # Esc ends the viewer: it goes last.
        if [[ "$word" == "011B" ]]; then
            last_bytes=$bytes
            continue
        fi
        keys -l "$(printf '%b' "$bytes")"
        sent=$((sent + 1))
        wait_keys "$trace" "$sent" || fail "$term: no key arrived for $key ($bytes)"
        expected+=("$word")
        names+=("$key $bytes")
    done < <(grep -v '^#' "$TABLE")
    keys -l "$(printf '%b' "$last_bytes")"
    expected+=("011B")
    names+=("Escape")
    wait_file "$WORK/rc-$term" || fail "$term: Esc did not end the viewer"
    check_keys "$trace" "$term" expected names
    total=$((total + ${#expected[@]}))
    stop
done

finish "terminal keys ($total keys in $e2e_runs terminals)"
