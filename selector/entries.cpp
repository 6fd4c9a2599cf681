// Entries and their order.
#include "selector/entries.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace selector {

// Builds directory entries and puts them in list order: SetEntry fills a record, and SortEntries
// partitions the table in place with EntryBefore as its comparison.
void SetEntry(DirEntry& e, uint8_t attr, std::string_view name, std::string_view tail) {
    e.attr = attr;
    // A name over 12 bytes is cut; no terminator is stored, so this length alone marks its end.
    e.nameLength = uint8_t(std::min(name.size(), sizeof e.name));
    std::memcpy(e.name, name.data(), e.nameLength);
    e.tailLength = uint8_t(std::min(tail.size(), sizeof e.tail));
    std::memcpy(e.tail, tail.data(), e.tailLength);
}

bool EntryBefore(const DirEntry& a, const DirEntry& b) {
    if (a.IsDirectory() != b.IsDirectory()) return a.IsDirectory();
    size_t common = std::min(a.nameLength, b.nameLength);
    int order = std::memcmp(a.name, b.name, common);  // compares as unsigned bytes
    if (order != 0) return order < 0;
    // Equal names give false both ways, which stops the sort's scans at entries equal to the
    // pivot.
    return a.nameLength < b.nameLength;
}

void SortEntries(DirEntry* entries, int low, int high) {
    while (low < high) {
        // A copy, because the swaps below may move the middle entry while it is still being
        // compared against.
        const DirEntry pivot = entries[(low + high) / 2];
        int i = low, j = high;
        while (i <= j) {
            while (EntryBefore(entries[i], pivot)) ++i;
            while (EntryBefore(pivot, entries[j])) --j;
            // When i equals j the swap changes nothing, but both must still step past each other
            // to end the loop.
            if (i <= j) {
                std::swap(entries[i], entries[j]);
                ++i;
                --j;
            }
        }
        // The smaller part by recursion, the larger by the loop: the depth stays logarithmic.
        if (j - low < high - i) {
            SortEntries(entries, low, j);
            low = i;
        } else {
            SortEntries(entries, i, high);
            high = j;
        }
    }
}

}  // namespace selector
