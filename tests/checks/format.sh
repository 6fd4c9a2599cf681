#!/usr/bin/env bash
# Every C++ file of the tree is formatted with the repository's style.
set -euo pipefail
cd "${1:-.}"
git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror
