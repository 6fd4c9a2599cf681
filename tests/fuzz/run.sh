#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, all at once, each on a copy of its seed corpus (the
# tree's corpus is never written), and prints what each reached. A finding fails the run; its
# input is kept in the work folder named on the line.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tavfuzz-run.XXXXXX")
pids=()
names=()
for target in "$build"/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    mkdir -p "$work/$name/corpus" "$work/$name/found"
    cp "$here/corpus/$name/"* "$work/$name/corpus/" 2>/dev/null
    (cd "$work/$name" &&
        ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$work/$name/found/" "$work/$name/corpus" >"$work/$name/log" 2>&1) &
    pids+=($!)
    names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
    name=${names[$i]}
    if wait "${pids[$i]}"; then result=clean; else result="FOUND (see $work/$name)"; status=1; fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name/log")
    printf '%-24s %10s executions in %ss  %s\n' "$name" "${runs:-?}" "$seconds" "$result"
    [ "$result" = clean ] || tail -40 "$work/$name/log"
done
[ $status -eq 0 ] && rm -rf "$work"
exit $status
