// The entry table of the file selector: one block of memory for one listing routine, entries
// numbered from 1, and its order (directories first, then the names as unsigned bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace selector {

// One listed file or subdirectory, 17 bytes: the DOS attribute, the name (files in lower case,
// directories as DOS gives them) and the text shown after it ("\" or a blank), each with its
// length.
struct DirEntry {
    uint8_t attr;
    uint8_t nameLength;
    char name[12];
    uint8_t tailLength;
    char tail[2];

    std::string_view Name() const { return std::string_view(name, nameLength); }
    std::string_view Tail() const { return std::string_view(tail, tailLength); }
    bool IsDirectory() const { return (attr & 0x10) != 0; }
};
static_assert(sizeof(DirEntry) == 17, "an entry takes 17 bytes");

constexpr size_t kMaxEntries = 500;

void SetEntry(DirEntry& e, uint8_t attr, std::string_view name, std::string_view tail);

// a sorts before b: every directory before every file; the same kind by name, a prefix first.
bool EntryBefore(const DirEntry& a, const DirEntry& b);
// Quicksort of entries[low..high], the pivot a copy of the middle entry.
void SortEntries(DirEntry* entries, int low, int high);

}  // namespace selector
