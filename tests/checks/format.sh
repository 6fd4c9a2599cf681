#!/usr/bin/env bash
# Every C++ file of the tree is formatted with the repository's style, by the formatter of the
# pinned major version (the Makefile's CLANG_FORMAT): another one formats the same code otherwise.
set -euo pipefail
cd "${1:-.}"
formatter=${TAV_CLANG_FORMAT:-clang-format-14}
if ! command -v "$formatter" >/dev/null 2>&1; then
    echo "$formatter is not installed (make test installs it)"
    exit 1
fi
git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' | xargs -0 -r "$formatter" --dry-run -Werror
