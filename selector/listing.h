// The directory listing: SelectFile reads the matching files and the subdirectories of one
// directory into the entry table, sorts them with directories first, shows them in the pick list
// and follows the user's choice into other directories until a file is picked or the list is
// left.
#pragma once

#include <cstdint>
#include <string_view>

#include "selector/paths.h"
#include "selector/picklist.h"

namespace selector {

// result is cleared on entry and receives the picked file's full path in upper case, or stays
// empty (Esc, nothing to list, no room, a DOS error). A mask without wildcards that names a file
// gives its full path at once, without a list.
void SelectFile(std::string_view mask, uint8_t attributes, int left, int top, int bottom, uint16_t maxColumns,
                const PickColours& colours, PathString& result);

// The largest block the heap could give now, as the entry table's capacity is sized against it.
long LargestFreeBlock();
// The number of entries the table gets for a window of that size, or 0 when fewer than two fit.
size_t EntryCapacity(long largestBlock, int left, int top, int right, int bottom);

}  // namespace selector
