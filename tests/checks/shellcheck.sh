#!/usr/bin/env bash
# The scripts of the benchmarks, the installation, the tests and CI pass shellcheck.
set -euo pipefail
cd "${1:-.}"
mapfile -d '' scripts < <(git ls-files -z --cached --others --exclude-standard 'bench/*.sh' 'install/*.sh' \
    'tests/*.sh' '.ci/*')
[ ${#scripts[@]} -eq 0 ] || shellcheck -x "${scripts[@]}"
