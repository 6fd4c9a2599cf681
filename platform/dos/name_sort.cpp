// The radix sort of name keys (see name_sort.h).
#include "name_sort.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pc::dosimpl {
namespace {

// Below this many keys a comparison sort is quicker than counting 8 x 256 byte values.
constexpr size_t kFewKeys = 64;

uint64_t Number(const NameKey& k) {
    return uint64_t(k.high) << 32 | k.low;
}

// Byte b of a key's number, 0 the highest.
uint8_t ByteOf(const NameKey& k, int b) {
    return uint8_t(Number(k) >> (56 - 8 * b));
}

}  // namespace

void SortKeys(NameKey* first, NameKey* last, NameSortScratch& scratch) {
    size_t n = size_t(last - first);
    if (n < kFewKeys) {
        std::sort(first, last, [](const NameKey& a, const NameKey& b) { return Number(a) < Number(b); });
        return;
    }
    // Counted all at once, then one stable pass for each byte from the lowest, but for a byte
    // that all keys share (the names of a run agree on more than their first bytes).
    uint32_t(&counts)[8][256] = scratch.counts;
    std::memset(counts, 0, sizeof counts);
    for (const NameKey* k = first; k != last; ++k) {
        uint64_t v = Number(*k);
        for (int b = 0; b < 8; ++b) ++counts[b][uint8_t(v >> (56 - 8 * b))];
    }
    std::vector<NameKey>& moved = scratch.moved;
    if (moved.size() < n) moved.resize(n);
    NameKey* from = first;
    NameKey* to = moved.data();
    for (int b = 7; b >= 0; --b) {
        uint32_t* count = counts[b];
        if (count[ByteOf(*first, b)] == n) continue;
        uint32_t sum = 0;
        for (int value = 0; value < 256; ++value) sum += std::exchange(count[value], sum);
        for (size_t i = 0; i < n; ++i) to[count[ByteOf(from[i], b)]++] = from[i];
        std::swap(from, to);
    }
    if (from != first) std::copy(from, from + n, first);
}

}  // namespace pc::dosimpl
