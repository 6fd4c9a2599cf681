// The byte order of one directory's names (as strcmp orders them), for the DOS view's indices.
//
// A large directory's names lie where its reading put them, so a comparison that reads two names
// misses the processor's caches twice. The sort reads each name once per eight bytes it shares
// with another instead: the indices are sorted by eight bytes of their names kept beside them
// (a radix sort, the key bytes from the last to the first), and each run of names that agree so
// far is sorted again by their next eight bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc::dosimpl {

// An index and eight bytes of its name from some depth on, as a number: the first byte highest,
// zeros after the name's end (so that numbers order as strcmp orders the names).
struct NameKey {
    uint32_t high, low;
    uint32_t index;
};

// What a sort works in, kept from one directory to the next (see ReleaseIfLarge in view.cpp).
struct NameSortScratch {
    std::vector<NameKey> keys, moved;
    uint32_t counts[8][256];  // how many keys have each value of each byte
};

// Sorts keys by their numbers (equal numbers in any order).
void SortKeys(NameKey* first, NameKey* last, NameSortScratch& scratch);

// The key of the eight bytes of a name from `name` on (zeros past its end).
inline void KeyAt(const char* name, NameKey& k) {
    uint64_t v = 0;
    int b = 0;
    for (; b < 8 && name[b]; ++b) v = v << 8 | uint8_t(name[b]);
    if (b < 8) v = b == 0 ? 0 : v << (8 * (8 - b));
    k.high = uint32_t(v >> 32);
    k.low = uint32_t(v);
}

// Sorts [first, last), whose names agree in their first `depth` bytes (and are that long), by
// the rest of their names.
template <typename NameOf>
void SortFrom(NameKey* first, NameKey* last, size_t depth, const NameOf& nameOf, NameSortScratch& scratch) {
    for (NameKey* k = first; k != last; ++k) KeyAt(nameOf(k->index) + depth, *k);
    SortKeys(first, last, scratch);
    for (NameKey* run = first; run != last;) {
        NameKey* end = run + 1;
        while (end != last && end->high == run->high && end->low == run->low) ++end;
        // Names that agree in eight more bytes, none of them ended there: on by the next eight.
        if (end - run > 1 && (run->low & 0xFF) != 0) SortFrom(run, end, depth + 8, nameOf, scratch);
        run = end;
    }
}

// The indices 0..n-1 in the byte order of their names, as the keys' indices in scratch.keys:
// nameOf(i) is name i, NUL-terminated.
template <typename NameOf>
const std::vector<NameKey>& SortByName(size_t n, const NameOf& nameOf, NameSortScratch& scratch) {
    std::vector<NameKey>& keys = scratch.keys;
    keys.resize(n);
    for (size_t i = 0; i < n; ++i) keys[i].index = uint32_t(i);
    SortFrom(keys.data(), keys.data() + n, 0, nameOf, scratch);
    return keys;
}

}  // namespace pc::dosimpl
