#!/usr/bin/env bash
# Portable modules talk to the PC only through the platform: they include no host header (POSIX,
# terminal, audio) and none of the platform's private or terminal-side headers.
set -euo pipefail
cd "${1:-.}"
dirs=()
for d in common textui console screen shell editor selector viewer generator toolkit; do [ -d "$d" ] && dirs+=("$d"); done
# Standard C and C++ headers are allowed; anything else in angle brackets comes from the host.
allowed='algorithm|array|atomic|bit|bitset|cassert|cctype|cerrno|charconv|chrono|cinttypes|climits|cmath|compare'
allowed+='|concepts|cstdarg|cstddef|cstdint|cstdio|cstdlib|cstring|ctime|deque|functional|initializer_list'
allowed+='|iterator|limits|map|memory|new|numeric|optional|random|set|span|string|string_view|tuple|type_traits'
allowed+='|unordered_map|unordered_set|utility|variant|vector'
status=0
if grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "${dirs[@]}" |
    grep -vE "#[[:space:]]*include[[:space:]]*<($allowed)>"; then
    echo "portable code includes host headers (above)"
    status=1
fi
if grep -rnE --include='*.cpp' --include='*.h' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(host/|platform/|pc/machine_state\.h|[^"]*dos_internal\.h)' "${dirs[@]}"; then
    echo "portable code includes the platform's private or terminal-side headers (above)"
    status=1
fi
exit $status
